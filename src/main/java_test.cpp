// Java workspaces through the built program, checked with the JDK as a user
// would: every written JUnit class compiles against the system's JUnit 4,
// Mockito and Commons Lang archives and every test passes. A test whose
// annotation comment names an expected exception passes when it ends with
// that exception, as our own test runs judge it.
#include <gtest/gtest.h>

#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "language/java/ast/generator.h"
#include "language/java/unittest/junit_run_test.h"
#include "main/run_test.h"

namespace quillmark {
namespace {

namespace fs = std::filesystem;

using language::java::unittest::junittest::ShortJvmRun;
using testing::Ran;
using testing::runIn;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Java files below a folder: generated test classes or sources.
std::vector<std::string> javaFiles(const std::string& folder, bool tests) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (path.ends_with(".java") && path.ends_with("QuillmarkTest.java") == tests) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The exception each test method of a generated class expects, by
// "Class.method": the class its annotation comment names.
std::map<std::string, std::string> expectedExceptions(const std::string& testClass, const std::string& text) {
  static const RE2 expected(R"(@Test // \(expected = ([\w.$]+)\.class\)\s*public void (\w+)\()");
  std::map<std::string, std::string> out;
  re2::StringPiece input(text);
  std::string exception, method;
  while (RE2::FindAndConsume(&input, expected, &exception, &method)) out[testClass + "." + method] = exception;
  return out;
}

// The generated test classes below a workspace, named in package (ending in
// '.'), and the exceptions their tests expect.
struct GeneratedClasses {
  std::vector<std::string> classes;
  std::map<std::string, std::string> expected;
};
GeneratedClasses generatedClasses(const std::string& workspace, const std::string& package) {
  GeneratedClasses found;
  for (const std::string& path : javaFiles(workspace, true)) {
    const std::string name = package + fs::path(path).stem().string();
    found.classes.push_back(name);
    found.expected.merge(expectedExceptions(name, readFile(path)));
  }
  return found;
}

// The tests a run's log says each method got: "Class.method" to the sum of
// its "computed N unit tests" lines, as pattern captures them (class,
// method, count).
std::map<std::string, int> computedTests(const std::string& log, const char* pattern) {
  const RE2 line(pattern);
  std::map<std::string, int> computed;
  re2::StringPiece rest(log);
  std::string type, method;
  int n = 0;
  while (RE2::FindAndConsume(&rest, line, &type, &method, &n)) computed[type + "." + method] += n;
  return computed;
}

// The failures a JUnitCore run lists: "Class.method" to the exception line.
std::map<std::string, std::string> failures(const std::string& output) {
  static const RE2 failed(R"(\d+\) (\w+)\(([\w.$]+)\))");
  std::map<std::string, std::string> out;
  std::istringstream lines(output);
  std::string line, method, testClass;
  while (std::getline(lines, line)) {
    if (!RE2::FullMatch(line, failed, &method, &testClass)) continue;
    std::string exception;
    std::getline(lines, exception);
    out[testClass + "." + method] = exception;
  }
  return out;
}

// Whether the exception line "a.b.C: message" is of the class expected,
// which the comment may name without its package. The JVM names a nested
// class by its binary name (Outer$Inner), the comment by its source name.
bool isOfClass(const std::string& exceptionLine, const std::string& expected) {
  std::string thrown = exceptionLine.substr(0, exceptionLine.find(':'));
  std::replace(thrown.begin(), thrown.end(), '$', '.');
  return thrown == expected || thrown.ends_with("." + expected);
}

// Every test of a JUnitCore run failed only with the exception its comment
// expects, and every test that expects one failed with it.
void expectOnlyTheExpectedExceptions(const std::string& output, const std::map<std::string, std::string>& expected) {
  const auto failed = failures(output);
  for (const auto& [test, exception] : failed) {
    auto it = expected.find(test);
    EXPECT_TRUE(it != expected.end() && isOfClass(exception, it->second))
        << test << " failed with " << exception << (it != expected.end() ? ", expected " + it->second : "");
  }
  for (const auto& [test, exception] : expected) {
    EXPECT_TRUE(failed.contains(test)) << test << " expected " << exception << " but ended normally";
  }
}

class JavaWorkspaces : public ::testing::Test {
 protected:
  // The generated classes compiled and run under JUnit: each test fails
  // only with the exception its comment names.
  void runGenerated(const std::string& workspace, const std::vector<std::string>& classes,
                    const std::map<std::string, std::string>& expected);

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qm-java-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::create_directories(root + "/home");
    const char* path = std::getenv("PATH");
    systemPath = path != nullptr ? path : "/usr/bin:/bin";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Copies a fixture of testdata and generates its tests.
  Ran generate(const std::string& fixture, const std::vector<std::string>& more = {}) {
    const std::string workspace = root + "/" + fixture;
    fs::copy(std::string(QUILLMARK_SOURCE_DIR) + "/src/main/testdata/" + fixture, workspace,
             fs::copy_options::recursive);
    std::vector<std::string> command = {QUILLMARK_BINARY, "--workspace", workspace, "--test-generation-timeout", "60"};
    command.insert(command.end(), more.begin(), more.end());
    return runIn(workspace, command, {{"HOME", root + "/home"}, {"PATH", systemPath}}, std::chrono::seconds(600));
  }

  std::string root, systemPath;
};

TEST_F(JavaWorkspaces, GeneratedClassesCompileAndPass) {
  Ran plain = generate("javaplain");
  ASSERT_EQ(plain.status, 0) << plain.err;
  Ran maven = generate("javamaven");
  ASSERT_EQ(maven.status, 0) << maven.err;

  // A plain folder gets its test classes next to the sources; a Maven
  // project under its test sources, in the package's folders.
  for (const char* path :
       {"/javaplain/com/example/calc/CalcQuillmarkTest.java", "/javaplain/com/example/shop/CheckoutQuillmarkTest.java",
        "/javaplain/com/example/shop/ItemQuillmarkTest.java", "/javaplain/com/example/shop/CrateQuillmarkTest.java",
        "/javaplain/com/example/shop/RegisterQuillmarkTest.java",
        "/javaplain/com/example/generic/BoxQuillmarkTest.java", "/javaplain/com/example/graph/WalkQuillmarkTest.java",
        "/javamaven/src/test/java/com/example/inventory/StockQuillmarkTest.java",
        "/javamaven/src/test/java/com/example/inventory/BinsQuillmarkTest.java"}) {
    EXPECT_TRUE(fs::is_regular_file(root + path)) << path << "\n" << plain.err << maven.err;
  }
  EXPECT_TRUE(javaFiles(root + "/javamaven/src/main", true).empty());

  // A result that is a mocked argument is compared with the mock the test
  // passed; a mocked argument a branch needs null is null.
  const std::string registerTests = readFile(root + "/javaplain/com/example/shop/RegisterQuillmarkTest.java");
  for (const char* line :
       {"com.example.shop.Pricing expected = first;", "com.example.shop.Pricing expected = second;",
        "com.example.shop.Pricing expected = pricing;", "com.example.shop.Pricing pricing = null;"}) {
    EXPECT_NE(registerTests.find(line), std::string::npos) << line << "\n" << registerTests;
  }

  // A mocked call answers an array or a further mock, or null where a branch
  // needs it.
  const std::string walkTests = readFile(root + "/javaplain/com/example/graph/WalkQuillmarkTest.java");
  for (const char* line : {"when(s.values()).thenReturn(parameter);", "when(n.next()).thenReturn(null);",
                           "when(n.next()).thenReturn(parameter);", "when(parameter.weights(anyInt())).thenReturn("}) {
    EXPECT_NE(walkTests.find(line), std::string::npos) << line << "\n" << walkTests;
  }
  EXPECT_EQ(plain.err.find("recovered panic"), std::string::npos) << plain.err;

  // A thrown exception reads as the runtime reports it, never as the
  // engine's value.
  EXPECT_NE(plain.err.find("com.example.shop.Item.take: critical: uncaught java.lang.IllegalStateException: "
                           "nothing to take\n"),
            std::string::npos)
      << plain.err;
  // A division by zero throws as the JVM does, so a handler could catch it.
  EXPECT_NE(
      plain.err.find("com.example.calc.Calc.divide: critical: uncaught java.lang.ArithmeticException: / by zero\n"),
      std::string::npos)
      << plain.err;
  EXPECT_NE(plain.err.find("com.example.shop.Checkout.order: critical: uncaught com.example.shop.OrderException: "
                           "nothing ordered\n"),
            std::string::npos)
      << plain.err;
  EXPECT_EQ(plain.err.find("{\"Operator\""), std::string::npos) << plain.err;
  // An array field written through a local name of its array: the field
  // sees the write (the class's tests run below), no test expects the old
  // element.
  EXPECT_EQ(plain.err.find("com.example.calc.Grid.setFirst: unsupported"), std::string::npos) << plain.err;
  EXPECT_NE(plain.err.find("com.example.calc.Grid.setFirst: computed "), std::string::npos) << plain.err;
  // An inherited method that returns its receiver would return the object's
  // part, which is another reference than Java's: not followed.
  EXPECT_NE(plain.err.find("com.example.calc.Grid.sameWall: unsupported: unsupported access\n"), std::string::npos)
      << plain.err;
  // A String returned as an Object is no plain Object: expected as the text.
  const std::string gridTests = readFile(root + "/javaplain/com/example/calc/GridQuillmarkTest.java");
  EXPECT_NE(gridTests.find("java.lang.Object expected = \"s\";"), std::string::npos) << gridTests;
  // A constructor that refuses the receiver's state is not run to make it.
  const std::string crate = readFile(root + "/javaplain/com/example/shop/CrateQuillmarkTest.java");
  EXPECT_NE(crate.find("com.example.shop.Crate c = org.objenesis.ObjenesisHelper.newInstance("), std::string::npos)
      << crate;
  // A generic class: its type variable compares with null, and its instance
  // methods get receivers made with the type argument Object.
  for (const char* method : {"isEmpty", "size"}) {
    EXPECT_NE(plain.err.find(std::string("com.example.generic.Box.") + method + ": found 0 problems\n"),
              std::string::npos)
        << plain.err;
  }

  // One compiler run and one JUnit run for every class of both workspaces.
  std::vector<std::string> sources, tests, classes;
  std::map<std::string, std::string> expected;
  for (const std::string& folder : {root + "/javaplain", root + "/javamaven"}) {
    for (const std::string& path : javaFiles(folder, false)) sources.push_back(path);
    for (const std::string& path : javaFiles(folder, true)) {
      tests.push_back(path);
      std::string text = readFile(path);
      std::string package;
      RE2::PartialMatch(text, R"((?m)^package ([\w.]+);)", &package);
      const std::string name = package + "." + fs::path(path).stem().string();
      classes.push_back(name);
      expected.merge(expectedExceptions(name, text));
    }
  }
  ASSERT_EQ(tests.size(), 12U);

  const std::string jars = "/usr/share/java/";
  std::string classPath = root + "/classes";
  for (const char* jar : {"junit4.jar", "hamcrest-core.jar", "mockito-core.jar", "byte-buddy.jar",
                          "byte-buddy-agent.jar", "objenesis.jar", "commons-lang3.jar"}) {
    classPath += ":" + jars + jar;
  }
  classPath += ":" QUILLMARK_JAVA_SUPPORT_JAR;
  const std::map<std::string, std::string> env = {{"HOME", root + "/home"}, {"PATH", systemPath}};

  std::vector<std::string> javac = ShortJvmRun("javac");
  javac.insert(javac.end(), {"-nowarn", "-encoding", "UTF-8", "-d", root + "/classes", "-cp", classPath});
  javac.insert(javac.end(), sources.begin(), sources.end());
  javac.insert(javac.end(), tests.begin(), tests.end());
  Ran compiled = runIn(root, javac, env, std::chrono::seconds(300));
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;

  // As our test runs start the JVM: assertions on, the JDK's packages open
  // to the reflection that compares objects.
  std::vector<std::string> java = ShortJvmRun("java");
  java.push_back("-enableassertions");
  java.insert(java.end(), language::java::ast::JavaReflectionOpenFlags().begin(),
              language::java::ast::JavaReflectionOpenFlags().end());
  java.insert(java.end(), {"-cp", classPath, "org.junit.runner.JUnitCore"});
  java.insert(java.end(), classes.begin(), classes.end());
  Ran ran = runIn(root, java, env, std::chrono::seconds(300));
  ASSERT_NE(ran.out.find("Tests run: "), std::string::npos) << ran.out << ran.err;
  EXPECT_EQ(ran.out.find("Tests run: 0,"), std::string::npos) << ran.out;

  expectOnlyTheExpectedExceptions(ran.out, expected);
}

// Compiles the sources and test classes below folder (test classes: the
// given ones) with javac and runs those classes with JUnit, as a user would.
Ran compileAndRun(const std::string& root, const std::string& folder, const std::vector<std::string>& classes,
                  const std::map<std::string, std::string>& env) {
  std::string classPath = root + "/classes";
  for (const char* jar : {"junit4.jar", "hamcrest-core.jar", "mockito-core.jar", "byte-buddy.jar",
                          "byte-buddy-agent.jar", "objenesis.jar", "commons-lang3.jar"}) {
    classPath += std::string(":/usr/share/java/") + jar;
  }
  classPath += ":" QUILLMARK_JAVA_SUPPORT_JAR;
  std::vector<std::string> javac = ShortJvmRun("javac");
  javac.insert(javac.end(), {"-nowarn", "-encoding", "UTF-8", "-d", root + "/classes", "-cp", classPath});
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".java") javac.push_back(entry.path().string());
  }
  Ran compiled = runIn(root, javac, env, std::chrono::seconds(300));
  if (compiled.status != 0) return compiled;
  std::vector<std::string> java = ShortJvmRun("java");
  java.push_back("-enableassertions");
  java.insert(java.end(), language::java::ast::JavaReflectionOpenFlags().begin(),
              language::java::ast::JavaReflectionOpenFlags().end());
  java.insert(java.end(), {"-cp", classPath, "org.junit.runner.JUnitCore"});
  java.insert(java.end(), classes.begin(), classes.end());
  return runIn(root, java, env, std::chrono::seconds(300));
}

void JavaWorkspaces::runGenerated(const std::string& workspace, const std::vector<std::string>& classes,
                                  const std::map<std::string, std::string>& expected) {
  Ran ran = compileAndRun(root, workspace, classes, {{"HOME", root + "/home"}, {"PATH", systemPath}});
  ASSERT_TRUE(ran.out.find("Tests run: ") != std::string::npos || ran.out.find("OK (") != std::string::npos)
      << ran.out << ran.err;
  expectOnlyTheExpectedExceptions(ran.out, expected);
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Constructs whose Java meaning is easy to get wrong, each run under JUnit:
// every generated test must state what the JVM does. Runtime exceptions of
// array indexes and lengths are caught by the method's handlers with the
// JVM's messages; an array store evaluates its value before the array's
// checks, a field store before its object's; % on doubles truncates its quotient; & | ^ on booleans evaluate
// both sides; a char that does not fit a byte is never cut into a string; a
// lone surrogate is one char, and a string literal holding one is refused.
TEST_F(JavaWorkspaces, GeneratedTestsStateWhatTheJVMDoes) {
  Ran sound = generate("javasound", {"--output", "json"});
  ASSERT_EQ(sound.status, 0) << sound.err;
  EXPECT_EQ(sound.err.find("unsupported operator"), std::string::npos) << sound.err;

  // The result's tests name their exceptions as the log does, never in the
  // engine's own form of a thrown object.
  const auto result = nlohmann::json::parse(sound.out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << sound.out.substr(0, 2000);
  std::set<std::string> storeDivided;
  for (const auto& test : result.value("Tests", nlohmann::json::array())) {
    nlohmann::json problems;
    if (test.contains("Result") && test["Result"].is_object()) problems = test["Result"].value("Problems", problems);
    if (!problems.is_array()) continue;
    const bool divided = test.value("Symbol", nlohmann::json()).dump().find("storeDivided") != std::string::npos;
    for (const auto& problem : problems) {
      const std::string message = problem.value("Message", "");
      EXPECT_FALSE(message.starts_with("{")) << message;
      if (divided) storeDivided.insert(message);
    }
  }
  EXPECT_TRUE(storeDivided.contains("uncaught java.lang.ArithmeticException: / by zero"))
      << ::testing::PrintToString(storeDivided);

  const std::string folder = root + "/javasound/com/example/sound/";
  std::vector<std::string> classes;
  std::map<std::string, std::string> expected;
  std::map<std::string, std::string> texts;
  for (const char* name : {"Buffers", "Caught", "Chars", "Enclosed", "Floats", "Initialized", "Logic", "Order"}) {
    const std::string testClass = std::string("com.example.sound.") + name + "QuillmarkTest";
    const std::string text = readFile(folder + name + "QuillmarkTest.java");
    ASSERT_FALSE(text.empty()) << name << "\n" << sound.err;
    classes.push_back(testClass);
    expected.merge(expectedExceptions(testClass, text));
    texts[name] = text;
  }

  // What the JVM computes, present among the expected values.
  const struct {
    const char* testClass;
    const char* line;
  } values[] = {
      {"Caught", "int expected = 2;"},   // the index failure caught
      {"Caught", "int expected = -1;"},  // caught as an IndexOutOfBoundsException
      {"Caught", "java.lang.String expected = \"Index 0 out of bounds for length 0\";"},
      {"Caught", "int expected = -7;"},  // the negative length caught
      {"Floats", "double expected = 2.0D;"},
      {"Floats", "double expected = -13.0D;"},
      {"Floats", "float expected = 1.5F;"},
      // A lone surrogate is the one char it is, never U+FFFD.
      {"Chars", "char expected = ((char) 0xD800);"},
      {"Chars", "int expected = 57344;"},
      {"Chars", "char c = ((char) 0xD800);\n\t\tint expected = 1;"},
      {"Chars", "char c = ((char) 0xDBFF);\n\t\tboolean expected = true;"},
  };
  for (const auto& [testClass, line] : values) {
    EXPECT_NE(texts[testClass].find(line), std::string::npos) << line << "\n" << texts[testClass];
  }
  // Evaluated before the store's checks: the division's exception, never the
  // array's.
  EXPECT_NE(sound.err.find("com.example.sound.Order.storeDivided: critical: uncaught java.lang.ArithmeticException: "
                           "/ by zero\n"),
            std::string::npos)
      << sound.err;
  // A field store on null evaluates its value before the null check.
  EXPECT_NE(sound.err.find("com.example.sound.Order.fieldStoreOnNull: critical: uncaught "
                           "java.lang.ArithmeticException: / by zero\n"),
            std::string::npos)
      << sound.err;
  EXPECT_NE(sound.err.find("com.example.sound.Chars.loneInString: unsupported: string literals with an unpaired "
                           "surrogate are not supported: \"a\\ud800\"\n"),
            std::string::npos)
      << sound.err;

  const std::map<std::string, std::string> env = {{"HOME", root + "/home"}, {"PATH", systemPath}};
  Ran ran = compileAndRun(root, root + "/javasound", classes, env);
  ASSERT_NE(ran.out.find("Tests run: "), std::string::npos) << ran.out << ran.err;
  expectOnlyTheExpectedExceptions(ran.out, expected);
}

// The second run and later ones: a generated class is merged, a user's class
// is never touched, and a class whose source no longer has a method goes.
TEST_F(JavaWorkspaces, RunsInARowKeepOneClassWhoseTestsPass) {
  const std::string workspace = root + "/javarerun";
  const std::string calc = workspace + "/p/CalcQuillmarkTest.java";
  const std::string gone = workspace + "/p/GoneQuillmarkTest.java";
  const std::string user = workspace + "/p/UserQuillmarkTest.java";
  const std::map<std::string, std::string> env = {{"HOME", root + "/home"}, {"PATH", systemPath}};
  auto again = [&](std::vector<std::string> filters) {
    std::vector<std::string> cmd = {QUILLMARK_BINARY, "--workspace", workspace, "--test-generation-timeout", "60"};
    cmd.insert(cmd.end(), filters.begin(), filters.end());
    return runIn(workspace, cmd, env, std::chrono::seconds(600));
  };

  Ran first = generate("javarerun");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string userText = readFile(std::string(QUILLMARK_SOURCE_DIR) + "/src/main/testdata/javarerun/p/User" +
                                        "QuillmarkTest.java");
  EXPECT_EQ(readFile(user), userText);
  EXPECT_NE(first.err.find("left UserQuillmarkTest.java as it is"), std::string::npos) << first.err;
  ASSERT_TRUE(fs::is_regular_file(gone)) << first.err;

  // A changed method: the second run replaces its tests in the class.
  auto replace = [](std::string& text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  std::string source = readFile(workspace + "/p/Calc.java");
  replace(source, "return -x;", "return -x + 1;");
  writeText(workspace + "/p/Calc.java", source);
  Ran second = again({});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.err.find("updated unit test file CalcQuillmarkTest.java"), std::string::npos) << second.err;
  EXPECT_EQ(second.err.find("could not merge"), std::string::npos) << second.err;

  // A run limited by a filter to max replaces max's tests and keeps abs's.
  replace(source, "return a;", "return a - 1;");
  writeText(workspace + "/p/Calc.java", source);
  Ran filtered = again({"p/Calc.java::max"});
  ASSERT_EQ(filtered.status, 0) << filtered.err;
  const std::string merged = readFile(calc);
  EXPECT_NE(merged.find("p.Calc.abs("), std::string::npos) << merged;
  EXPECT_NE(merged.find("p.Calc.max("), std::string::npos) << merged;
  EXPECT_EQ(merged.rfind("// Code generated by quillmark. DO NOT EDIT.", 0), 0U) << merged;

  // A source without methods: its class is deleted; the user's stays.
  writeText(workspace + "/p/Gone.java", "package p;\n\npublic class Gone {\n}\n");
  Ran removed = again({});
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_FALSE(fs::exists(gone)) << removed.err;
  EXPECT_EQ(readFile(user), userText);

  Ran ran = compileAndRun(root, workspace, {"p.CalcQuillmarkTest", "p.UserQuillmarkTest"}, env);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err << "\n" << readFile(calc);
  EXPECT_NE(ran.out.find("OK ("), std::string::npos) << ran.out;
}

// Objects reached through fields under a second name, and exception objects
// as values: every written test passes under JUnit, so each expected value is
// what Java computes. A write that the model would see under one name only
// ends its path as unsupported; building objects and writing a parameter's
// object directly keep their tests, and so do a superclass's method writing
// the object's part and a method run on a field's object (their writes land
// in the object, read back).
TEST_F(JavaWorkspaces, SharedObjectsAndExceptionValuesAsJavaHasThem) {
  Ran run = generate("javaobjects");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaobjects";

  struct Case {
    const char* method;
    bool refused;
  };
  for (const Case& c : std::vector<Case>{{"Link.aliasLocal", true},
                                         {"Link.callOnField", false},
                                         {"Link.bumpField", false},
                                         {"Link.aliasThisField", true},
                                         {"Link.storeThenWrite", true},
                                         {"Link.clearAll", true},
                                         {"Part.inherited", false},
                                         {"Link.fresh", false},
                                         {"Link.direct", false},
                                         {"Link.readOnly", false},
                                         {"Oops.make", false},
                                         {"Oops.plain", false},
                                         {"Oops.wrapped", false}}) {
    const std::string method = std::string("com.example.objects.") + c.method;
    EXPECT_EQ(run.err.find(method + ": unsupported: unsupported assignment\n") != std::string::npos, c.refused)
        << method << "\n"
        << run.err;
    if (!c.refused) {
      EXPECT_EQ(run.err.find(method + ": computed 0 unit tests"), std::string::npos) << method << "\n" << run.err;
    }
  }
  // The exception made without a constructor is compared as well.
  const std::string oops = readFile(workspace + "/com/example/objects/OopsQuillmarkTest.java");
  EXPECT_NE(oops.find("org.objenesis.ObjenesisHelper.newInstance(com.example.objects.Oops.class)"), std::string::npos)
      << oops;

  const auto [classes, expected] = generatedClasses(workspace, "com.example.objects.");
  ASSERT_EQ(classes.size(), 3U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Files that cannot be translated or read cost only themselves: the good
// file beside them gets its tests, the run ends in seconds with status 0.
TEST_F(JavaWorkspaces, ABadFileCostsOnlyItself) {
  const std::string workspace = root + "/javabad";
  fs::copy(std::string(QUILLMARK_SOURCE_DIR) + "/src/main/testdata/javabad", workspace, fs::copy_options::recursive);
  std::string deep = "package p;\n\npublic class Deep {\n  public static int deep() {\n    return ";
  deep += std::string(3000, '(') + "1" + std::string(3000, ')') + ";\n  }\n}\n";
  writeText(workspace + "/p/Deep.java", deep);
  ASSERT_EQ(::mkfifo((workspace + "/p/Pipe.java").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", workspace + "/p/Zero.java");

  const auto start = std::chrono::steady_clock::now();
  Ran run = runIn(workspace, {QUILLMARK_BINARY, "--workspace", workspace, "--test-generation-timeout", "60"},
                  {{"HOME", root + "/home"}, {"PATH", systemPath}}, std::chrono::seconds(300));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(seconds, 120) << run.err;
  // The source's own error, said as such.
  EXPECT_NE(run.err.find("p/Dup.java: p.Dup.twice: error: variable y is already defined in this block"),
            std::string::npos)
      << run.err;
  // The file's other method is left out with it and says why.
  EXPECT_NE(run.err.find("p/Dup.java: p.Dup.half: notice: not translated: error: variable y is already defined in "
                         "this block (in p.Dup.twice, so its whole file is left out)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nested deeper than 2000 levels"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_regular_file(workspace + "/p/GoodQuillmarkTest.java")) << run.err;
  for (const char* name : {"Dup", "Deep", "Pipe", "Zero"}) {
    EXPECT_FALSE(fs::exists(workspace + "/p/" + name + "QuillmarkTest.java")) << name;
  }

  fs::remove(workspace + "/p/Pipe.java");
  fs::remove(workspace + "/p/Zero.java");
  fs::remove(workspace + "/p/Dup.java");
  fs::remove(workspace + "/p/Deep.java");
  Ran ran = compileAndRun(root, workspace, {"p.GoodQuillmarkTest"}, {{"HOME", root + "/home"}, {"PATH", systemPath}});
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(ran.out.find("OK ("), std::string::npos) << ran.out;
}

// Constructs of newer Java and of field initializers cost at most the
// method that uses them: every file keeps its other methods' tests, the
// translated ones get tests too, and every test the written classes hold
// agrees with what the JVM computes.
TEST_F(JavaWorkspaces, ConstructsCostOnlyTheirMethod) {
  Ran run = generate("javaconstructs");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaconstructs";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(?:@@)?(\w+)\.([\w@]+): computed (\d+) unit tests$)");  // "Class.method" → tests
  // The unrelated method of every file, and each translated construct.
  for (const char* name :
       {"Compare.step",      "Inferred.step",   "Switches.step",   "Tables.step",       "Semicolons.step",
        "Level.step",        "Lambdas.step",    "Compare.order",   "Inferred.twice",    "Inferred.textLength",
        "Inferred.sum",      "Tables.prime",    "Tables.cell",     "Tables.nameLength", "Tables.first",
        "Semicolons.same",   "Level.@@weight",  "Switches.code",   "Switches.blocks",   "Switches.groups",
        "Switches.assigned", "Switches.weight", "Switches.arrows", "Constants.words",   "Constants.step",
        "Level.unset",       "Level.weightOf"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // A method called on a null enum is a NullPointerException, no internal
  // error.
  EXPECT_EQ(run.err.find("p.Level.weightOf: internal error"), std::string::npos) << run.err;
  // An enum converted to Object keeps null as null: unset(null) is true.
  EXPECT_EQ(run.err.find("p.Level.unset: critical"), std::string::npos) << run.err;
  EXPECT_NE(readFile(workspace + "/p/LevelQuillmarkTest.java").find("boolean expected = true;"), std::string::npos);
  // A yield the translation cannot place refuses its method alone; the
  // line names the method and what it is.
  EXPECT_EQ(computed.count("Switches.looped"), 0U) << run.err;
  EXPECT_NE(run.err.find("p/Switches.java: p.Switches.looped: unsupported: unsupported AST node\n"
                         "\tdata: YieldStmt inside ForStmt"),
            std::string::npos)
      << run.err;
  // A library constant of unknown value ends the path that reads it: no test
  // claims it, and a method of the class that never reads the field it
  // initialises keeps its tests.
  EXPECT_EQ(computed["Constants.one"], 0) << run.err;
  EXPECT_GT(computed["Latin.one"], 0) << run.err;
  // A static field holding a lambda refuses the methods that read it.
  EXPECT_EQ(computed.count("Lambdas.doubled"), 0U) << run.err;
  EXPECT_NE(run.err.find("p/Lambdas.java: p.Lambdas.doubled: unsupported: unsupported field initializer\n"
                         "\tdata: p/Lambdas//DOUBLE is initialized with a lambda"),
            std::string::npos)
      << run.err;
  for (const char* file :
       {"malformed data", "missing type", "unresolved type", "missing return statement", "found 0 symbols"}) {
    EXPECT_EQ(run.err.find(file), std::string::npos) << file << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_GE(classes.size(), 6U) << run.err;
  Ran ran = compileAndRun(root, workspace, classes, {{"HOME", root + "/home"}, {"PATH", systemPath}});
  ASSERT_NE(ran.out.find("Tests run: "), std::string::npos) << ran.out << ran.err;
  expectOnlyTheExpectedExceptions(ran.out, expected);
}

// Array copies and compound shifts: clone() of an array (a table longer than
// a loop may run included), System.arraycopy
// between arrays of one element type (overlapping ones too), a method's
// variable arguments passed on as an array, and ">>=",
// ">>>=", "<<=" with Java's narrowing and shift-count masking. What the model
// lacks of arrays refuses its method alone; every written test states what
// the JVM computes.
TEST_F(JavaWorkspaces, ArrayCopiesAndShiftAssignmentsAsJavaHasThem) {
  Ran run = generate("javaarrays");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaarrays";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.([\w@]+): computed (\d+) unit tests$)");
  for (const char* name : {"Copies.step", "Copies.orDefault", "Copies.separator", "Copies.fresh", "Copies.names",
                           "Copies.part", "Copies.overlap", "Copies.slide", "Copies.count", "Copies.copied",
                           "Shifts.step", "Shifts.narrowed", "Shifts.letter", "Shifts.wide", "Shifts.masked",
                           "Shifts.cell", "Tables.Tables", "Tables.copied", "Tables.passed"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("maximum loop depth"), std::string::npos) << run.err;
  for (const char* line : {"p/Copies.java: p.Copies.hash: unsupported: int[].hashCode is not modelled\n",
                           "p/Copies.java: p.Copies.rows: unsupported: Copies[].clone is not modelled\n",
                           "p/Copies.java: p.Copies.mixed: unsupported: an array passed as an object is not modelled: "
                           "java.lang.System.arraycopy(int[], int, long[], int, int)\n"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  for (const char* text : {"internal error", "not a struct type", "unsupported operator", "found 0 symbols"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes.size(), 3U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  // The exceptions Java's own copy throws are among those the tests expect.
  const std::string copies = readFile(workspace + "/p/CopiesQuillmarkTest.java");
  for (const char* exception :
       {"NullPointerException", "ArrayIndexOutOfBoundsException", "NegativeArraySizeException"}) {
    EXPECT_NE(copies.find(exception), std::string::npos) << exception << "\n" << copies;
  }
  // A copy within one array reads the elements before any is overwritten,
  // whichever way the ranges overlap.
  for (const char* line : {"int expected = 11234;", "int expected = 23455;"}) {
    EXPECT_NE(copies.find(line), std::string::npos) << line << "\n" << copies;
  }
}

// Constants and imports of everyday library code: char constants where a
// byte or short is declared, int constants in the rows of a byte[][], static
// imports of the JDK's methods and fields, javax types. Every file translates;
// a member our model lacks costs only the method that uses it, with a message
// naming it; every written test states what the JVM computes.
TEST_F(JavaWorkspaces, LibraryConstantsAndImportsCostOnlyTheirMethod) {
  Ran run = generate("javacodes");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javacodes";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name :
       {"Alphabet.step", "Alphabet.code", "Alphabet.isPad", "Alphabet.escape", "Alphabet.separator", "Alphabet.letter",
        "Alphabet.quote", "Alphabet.pair", "Alphabet.blank", "Schedule.step", "Schedule.at", "Schedule.wide",
        "Rotate.step", "Rotate.mix", "Rotate.spin", "Rotate.larger", "Rotate.flip", "Keyed.step"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // A statically imported member the model lacks refuses its user alone.
  for (const char* line :
       {"p/Rotate.java: p.Rotate.ones: unsupported: java.lang.Integer.bitCount is not modelled\n",
        "p/Rotate.java: p.Rotate.tiny: unsupported: java.lang.Double.MIN_NORMAL is not modelled\n"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
  }
  // The model's MAC and key spec: tests made and compared through the JDK's.
  EXPECT_GT(computed["Keyed.mac"], 0) << run.err;
  EXPECT_GT(computed["Keyed.key"], 0) << run.err;
  for (const char* file : {"unknown import", "strconv", "not all elements have the same type", "found 0 symbols"}) {
    EXPECT_EQ(run.err.find(file), std::string::npos) << file << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes.size(), 4U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  // Values only the JVM's reading of the constants gives.
  const std::string alphabet = readFile(workspace + "/p/AlphabetQuillmarkTest.java");
  for (const char* line : {"int expected = 65;", "byte expected = ((byte) 37);", "byte expected = ((byte) 113);"}) {
    EXPECT_NE(alphabet.find(line), std::string::npos) << line << "\n" << alphabet;
  }
}

// Static initialisation runs once per class, not once per method: a class
// whose initializer fills a table in a 16-iteration loop gets tests for every
// method, and they pass under JUnit. A class whose initialisation alone takes
// the whole time-out costs that time once, and each of its methods reports
// the time-out instead of running the initialisation again. A bit set filled
// by 95 calls in static blocks is computed without a solver question per
// call, and its methods get tests whose bits are the JVM's.
TEST_F(JavaWorkspaces, StaticInitialisationOncePerClass) {
  const std::string workspace = root + "/javastatic";
  fs::copy(std::string(QUILLMARK_SOURCE_DIR) + "/src/main/testdata/javastatic", workspace, fs::copy_options::recursive);
  // Room for the bit set's initialisation on a loaded machine; the slow
  // class still costs exactly one time-out.
  constexpr int timeout = 40;
  const auto start = std::chrono::steady_clock::now();
  Ran run = runIn(workspace,
                  {QUILLMARK_BINARY, "--workspace", workspace, "--test-generation-timeout", std::to_string(timeout)},
                  {{"HOME", root + "/home"}, {"PATH", systemPath}}, std::chrono::seconds(600));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Squares.square", "Squares.last", "Squares.max", "Printable.printable", "Printable.blank",
                           "Printable.copied", "Printable.kind"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
    EXPECT_EQ(run.err.find(std::string("p.") + name + ": warning: test generation timed out"), std::string::npos)
        << name << "\n"
        << run.err;
  }
  // Three methods of the slow class: one time-out for the class, not three.
  EXPECT_LT(seconds, 3 * timeout) << run.err;

  Ran ran = compileAndRun(root, workspace, {"p.SquaresQuillmarkTest", "p.PrintableQuillmarkTest"},
                          {{"HOME", root + "/home"}, {"PATH", systemPath}});
  ASSERT_NE(ran.out.find("Tests run: "), std::string::npos) << ran.out << ran.err;
  // A test may end with the exception its comment names (printable(-257)
  // reads bit -1): whether the exploration meets that path before the
  // branches are covered depends on the order it takes them in.
  const std::string printable = readFile(workspace + "/p/PrintableQuillmarkTest.java");
  std::map<std::string, std::string> expected = expectedExceptions("p.PrintableQuillmarkTest", printable);
  expected.merge(expectedExceptions("p.SquaresQuillmarkTest", readFile(workspace + "/p/SquaresQuillmarkTest.java")));
  expectOnlyTheExpectedExceptions(ran.out, expected);
  // Both outcomes of the table's bits are stated: a printable byte and one
  // that is not.
  for (const char* text : {"int expected = 1;", "int expected = 0;"}) {
    EXPECT_NE(printable.find(text), std::string::npos) << text << "\n" << printable;
  }
  // The table's values are the JVM's.
  const std::string written = readFile(workspace + "/p/SquaresQuillmarkTest.java");
  EXPECT_NE(written.find("int expected = 225;"), std::string::npos) << written;
}

// A static field whose value the model cannot know costs only the paths that
// read it: a JDK constant, a JDK method's result on it or on a string
// literal (a compiled pattern), leave the class's
// other fields initialised (a table, a value computed from it) and its other
// methods their tests. So do a static field whose initializer is refused and a
// static block the model cannot run, when they call JDK code only (an enum's
// class literal, a library call the model lacks): what the block may have
// filled or assigned (a set, a final int) ends its readers' paths, while a
// final string it cannot change and the class's other methods keep their
// tests. A refused block that calls the program's own code (which may throw)
// still ends every path of its class, whose nested type is imported and used
// all the same. An import of a type whose file was refused for what the model
// lacks reads as a refusal naming the reason.
TEST_F(JavaWorkspaces, StaticValuesTheModelLacksCostOnlyTheirReaders) {
  Ran run = generate("javainit");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javainit";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^[pq]/\w+\.java: [pq]\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  // A constant string the solver cannot hold refuses only the paths that
  // read it.
  // A pattern compiled from a constant is the model's: its reader gets tests.
  for (const char* name : {"Consts.pick", "Consts.charset", "Consts.digits", "User.size", "User.clamp", "Accents.clamp",
                           "Accents.accentedLength", "Prefixes.count", "Prefixes.width"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  for (const char* name :
       {"Consts.nameLength", "Accents.plainOf", "Registry.nameOf", "Registry.twice", "Prefixes.known"}) {
    EXPECT_EQ(computed[name], 0) << name << "\n" << run.err;
  }
  for (const char* line : {
           "p/Consts.java: p.Consts.nameLength: unsupported: p.Consts.NAME has an initial value that is not modelled\n",
           "p/Consts.java: p.Consts.charset: unsupported: p.Consts.DEFAULT has an initial value that is not modelled\n",
           "p/Accents.java: p.Accents.plainOf: unsupported: strings with characters above U+00FF are not supported: ",
           "p/Accents.java: p.Accents.accentedLength: unsupported: strings with characters above U+00FF are not "
           "supported: ",
           "q/Registry.java: unsupported: the class literal q.Kind.class is not modelled\n",
           "q/Registry.java: q.Registry.twice: unsupported: q.Registry.@@init_static is not supported for these "
           "inputs\n",
           "q/Prefixes.java: q.Prefixes.known: unsupported: q.Prefixes.NAMES has an initial value that is not "
           "modelled\n",
           "q/Prefixes.java: q.Prefixes.count: unsupported: q.Prefixes.COUNT has an initial value that is not "
           "modelled\n",
           "q/Other.java: unsupported: the import of q.Odd.Inner is refused (not translated in q/Odd.java: ",
       }) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
  }
  for (const char* text : {"staticInitializerWrapper", "q/Registry.java: found 0 symbols",
                           "q/User.java: found 0 symbols", "unknown import"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }

  auto [classes, expected] = generatedClasses(workspace + "/p", "p.");
  auto [others, otherExpected] = generatedClasses(workspace + "/q", "q.");
  classes.insert(classes.end(), others.begin(), others.end());
  expected.merge(otherExpected);
  ASSERT_GE(classes.size(), 2U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  // The table and the value computed from it are the JVM's.
  const std::string consts = readFile(workspace + "/p/ConstsQuillmarkTest.java");
  EXPECT_NE(consts.find("int expected = 7;"), std::string::npos) << consts;
}

// Numbers written as text cost a few solver queries each: a builder with an
// int appended and measured, and a long made text, are explored to the end
// well inside the limit, and the texts and lengths the tests state (a
// negative number's sign, a negative long of two digits) are the JVM's.
TEST_F(JavaWorkspaces, NumbersAsTextFinishInTime) {
  const std::string workspace = root + "/javatext";
  fs::copy(std::string(QUILLMARK_SOURCE_DIR) + "/src/main/testdata/javatext", workspace, fs::copy_options::recursive);
  const std::map<std::string, std::string> env = {{"HOME", root + "/home"}, {"PATH", systemPath}};
  Ran run = runIn(workspace, {QUILLMARK_BINARY, "--workspace", workspace, "--test-generation-timeout", "30"}, env,
                  std::chrono::seconds(600));
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"tag", "width"}) {
    EXPECT_EQ(run.err.find(std::string("p.Tags.") + name + ": warning: test generation timed out"), std::string::npos)
        << name << "\n"
        << run.err;
  }
  const std::string written = readFile(workspace + "/p/TagsQuillmarkTest.java");
  for (const char* line :
       {"java.lang.String expected = \"long\";", "java.lang.String expected = \"neg", "int expected = -3;"}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  }
  Ran ran = compileAndRun(root, workspace, {"p.TagsQuillmarkTest"}, env);
  ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(ran.out.find("OK ("), std::string::npos) << ran.out;
}

// Letters of a char[] appended to a builder, whole or as a range, and a range
// of a text, null read as "null" (a bad range throws
// IndexOutOfBoundsException, caught or not, with the JDK's message): each
// method is explored to the end, its branches past the call are reached, and
// every written test states what the JVM does. Any char takes its upper
// case from the JDK's tables.
TEST_F(JavaWorkspaces, CharArraysAppendedToBuildersAsJavaHasThem) {
  Ran run = generate("javaletters");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaletters";
  for (const char* name : {"tail", "range", "whole", "cut", "upper"}) {
    EXPECT_EQ(run.err.find(std::string("p.Letters.") + name + ": warning: test generation timed out"),
              std::string::npos)
        << name << "\n"
        << run.err;
  }
  EXPECT_EQ(run.err.find("is not modelled"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("p.Letters.upper: unsupported"), std::string::npos) << run.err;
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Letters.upper"], 2) << run.err;
  const std::string written = readFile(workspace + "/p/LettersQuillmarkTest.java");
  for (const char* line : {"java.lang.String expected = \"long\";", "java.lang.String expected = \"bad\";",
                           "int expected = 1;", "@Test // (expected = java.lang.IndexOutOfBoundsException.class)",
                           "java.lang.String expected = \"<ul", "java.lang.String expected = \"start 1, end "}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes.size(), 2U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Class shapes real libraries have, each beside a method that must keep its
// tests: a class whose only constructor is not translated (its static method
// is tested, its instance method refused by name); classes whose method that
// implements an interface's (of the JDK, or an overload of the project's own)
// is not translated (the rest of the class keeps its tests); a subclass of a
// JDK stream; an exception with a constructor per argument type, whose
// expected objects pass null to an overloaded constructor (each null is cast,
// or javac finds the call ambiguous). Every written class compiles and passes.
TEST_F(JavaWorkspaces, ClassShapesCostOnlyWhatTheModelLacks) {
  Ran run = generate("javashapes");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javashapes";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Guarded.clamp", "Crc.mask", "Crc.getValue", "Crc.reset", "Upper.length", "Filtered.half",
                           "Filtered.seen", "Failure.Failure", "Failure.code"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  EXPECT_EQ(computed.count("Guarded.plus"), 0U) << run.err;
  EXPECT_NE(run.err.find("p/Guarded.java: p.Guarded.plus: unsupported: no supported constructor available: p.Guarded "
                         "has no constructor the tests can call"),
            std::string::npos)
      << run.err;
  for (const char* text : {"abstract method is not implemented", "invalid AST", "found 0 symbols"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_GE(classes.size(), 5U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  const std::string failure = readFile(workspace + "/p/FailureQuillmarkTest.java");
  EXPECT_NE(failure.find("new p.Failure(((java.lang.String) null), ((java.lang.Throwable) null))"), std::string::npos)
      << failure;
}

// An instance method of an abstract class is tested on an object of a
// concrete class of its package that inherits it; the calls it makes on
// that object run the class's own methods (Doubled's bonus, not Meter's),
// so the expected values are what Java computes (the run checks them). A method every concrete
// class overrides and a constructor of the abstract class keep their
// reasons; a field write through the object's part costs its path only.
TEST_F(JavaWorkspaces, AbstractClassMethodsRunOnAConcreteSubclass) {
  Ran run = generate("javadispatch");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javadispatch";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Meter.add", "Meter.bonus", "Meter.getTotal", "Meter.unit"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // Past its first branch measure calls weigh, which only Doubled implements.
  EXPECT_GE(computed["Meter.measure"], 2) << run.err;
  for (const char* line : {
           "p/Meter.java: p.Meter.name: no tests: an instance method of an abstract class that no translated concrete "
           "class of its package inherits without overriding it\n",
           "p/Meter.java: p.Meter.Meter: no tests: a constructor of an abstract class: reached through its "
           "subclasses' constructors\n",
       }) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  const std::string meter = readFile(workspace + "/p/MeterQuillmarkTest.java");
  EXPECT_NE(meter.find("new p.Doubled()"), std::string::npos) << meter;
  EXPECT_EQ(meter.find("new p.Meter"), std::string::npos) << meter;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes.size(), 3U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A method of an interface called on a value made from an object of a
// known class (a String passed on as a CharSequence, a new Square as a Shape)
// runs that class's own method, so the expected values are what Java
// computes (the run checks them), where the call used to end every path.
TEST_F(JavaWorkspaces, InterfaceCallsOnKnownObjectsRunTheirClassMethod) {
  Ran run = generate("javaviews");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaviews";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Texts.orDefault", "Texts.firstOr", "Texts.squareArea"}) {
    EXPECT_GE(computed[name], 2) << name << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("unsupported access"), std::string::npos) << run.err;
  const std::string texts = readFile(workspace + "/p/TextsQuillmarkTest.java");
  EXPECT_NE(texts.find("java.lang.String expected = \"none\";"), std::string::npos) << texts;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_GE(classes.size(), 2U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A value of an abstract class that no test can make (a shape of the
// project, as a parameter or an array item) costs the one test that needs
// it: the method's other tests, the class's other methods and the file stay,
// each test left out is named with its reason, and every written class
// compiles and passes. A receiver's field of an abstract class or interface
// (a digest of the JDK, a task) that the path does not need is null, so the
// receiver's methods keep their tests, reading the field back included.
TEST_F(JavaWorkspaces, AbstractValuesCostOnlyTheirTest) {
  Ran run = generate("javaabstract");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaabstract";
  EXPECT_EQ(run.err.find("could not generate"), std::string::npos) << run.err;
  EXPECT_FALSE(RE2::PartialMatch(run.err, R"(p/Holder\.java: [\w.]+: test \d+ left out)")) << run.err;
  for (const char* pattern : {
           R"(p/Shape\.java: p\.Shape\.sidesOf: test \d+ left out: cannot instantiate an abstract class: p\.Shape\n)",
           R"(p/Shape\.java: p\.Shape\.count: test \d+ left out: cannot instantiate an abstract class: p\.Shape\n)",
       }) {
    EXPECT_TRUE(RE2::PartialMatch(run.err, pattern)) << pattern << "\n" << run.err;
  }
  const std::string holder = readFile(workspace + "/p/HolderQuillmarkTest.java");
  const std::string shape = readFile(workspace + "/p/ShapeQuillmarkTest.java");
  for (const auto& [text, method] : std::vector<std::pair<std::string, const char*>>{{holder, "Holder"},
                                                                                     {holder, "getDigest"},
                                                                                     {holder, "hasTask"},
                                                                                     {holder, "next"},
                                                                                     {holder, "twice"},
                                                                                     {shape, "count"},
                                                                                     {shape, "sidesOf"}}) {
    EXPECT_TRUE(RE2::PartialMatch(text, std::string(R"(public void )") + method + R"(\d+\()")) << method << "\n"
                                                                                               << text;
  }
  EXPECT_EQ(holder.find("new java.security.MessageDigest"), std::string::npos) << holder;
  EXPECT_EQ(shape.find("new p.Shape"), std::string::npos) << shape;

  // The summary counts the tests written, never those left out.
  size_t written = 0;
  for (const auto& entry : fs::recursive_directory_iterator(workspace)) {
    if (!entry.path().string().ends_with("QuillmarkTest.java")) continue;
    const std::string text = readFile(entry.path().string());
    for (size_t at = text.find("@Test"); at != std::string::npos; at = text.find("@Test", at + 1)) ++written;
  }
  EXPECT_NE(run.err.find("\nGenerated " + std::to_string(written) + " tests,"), std::string::npos) << run.err;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes.size(), 3U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A method whose body the model cannot translate costs that method alone:
// its class stays declared with all its members, its siblings and callers
// (whose paths through it end as unsupported), subclasses and importers get
// tests, and each refusal says what the model lacks in one line. A file left
// out for what is missing (a call of a method that exists nowhere) is named,
// with its reason, by the import that cannot use it.
TEST_F(JavaWorkspaces, RefusedMethodsKeepTheirClass) {
  Ran run = generate("javarefused");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javarefused";
  std::map<std::string, int> computed = computedTests(
      run.err,
      R"((?m)^[pq]/\w+\.java: [pq]\.(?:\w+\.)*(?:@@)?(\w+)\.([\w@]+): computed (\d+) unit tests$)");  // "Class.method"
                                                                                                      // (the innermost
                                                                                                      // class) → tests
  for (const char* name :
       {"Digits.step", "Digits.decode", "User.twice", "Holder.Holder", "Holder.value", "Child.Child", "Child.made",
        "Mode.@@weight", "Calls.step", "Calls.size", "Calls.literal", "Failure.check", "Init.size", "Waits.sign"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // An instance method of a class whose field initializers are refused: its
  // receiver cannot be built as the path assumes.
  for (const char* refused : {"Digits.toDigit", "Mode.digit", "Calls.text", "Calls.name", "Calls.type",
                              "Inner.goodLength", "Waits.seconds"}) {
    EXPECT_EQ(computed.count(refused), 0U) << refused << "\n" << run.err;
  }
  for (const char* line : {
           "p/Digits.java: p.Digits.toDigit: unsupported: java.lang.Character.getNumericValue is not modelled\n",
           "p/Calls.java: p.Calls.text: unsupported: java.lang.String.<init>(int[], int, int) is not modelled\n",
           "p/Calls.java: p.Calls.count: unsupported: an array passed as an object is not modelled: size(char[])\n",
           "p/Calls.java: p.Calls.name: unsupported: java.lang.Object.getClass is not modelled\n",
           // A standard-library type the model leaves out refuses its users only.
           "p/Waits.java: p.Waits.seconds: unsupported: java.util.concurrent.TimeUnit is not modelled\n",
           "p/Calls.java: p.Calls.type: unsupported: the class literal p.Calls.class is not modelled\n",
           "p/Init.java: p.Init.Inner.goodLength: unsupported: the field initializers of p.Init.Inner are not "
           "translated, "
           "so no receiver can be built\n",
           "q/Uses.java: internal error: unknown import\n"
           "\tdata: p/Broken (not translated in p/Broken.java: unknown function (missing(int)))\n",
       }) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
  }
  // No refusal prints a record.
  EXPECT_EQ(run.err.find("[<nil>"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("&{"), std::string::npos) << run.err;

  fs::remove(workspace + "/p/Broken.java");
  fs::remove(workspace + "/q/Uses.java");
  auto [classes, expected] = generatedClasses(workspace + "/p", "p.");
  auto [others, otherExpected] = generatedClasses(workspace + "/q", "q.");
  ASSERT_GE(classes.size(), 6U) << run.err;
  ASSERT_EQ(others, std::vector<std::string>{"q.UserQuillmarkTest"}) << run.err;
  classes.insert(classes.end(), others.begin(), others.end());
  expected.merge(otherExpected);
  Ran ran = compileAndRun(root, workspace, classes, {{"HOME", root + "/home"}, {"PATH", systemPath}});
  ASSERT_NE(ran.out.find("Tests run: "), std::string::npos) << ran.out << ran.err;
  expectOnlyTheExpectedExceptions(ran.out, expected);
}

// Generic shapes of builder-style libraries, each beside methods that keep
// their tests: a builder bounded by itself (B extends AbstractBuilder<T, B>)
// whose subclass is passed where AbstractBuilder<?, ?> is taken and whose
// inherited setter is called on it; conditionals whose branches have
// different object types (two sibling classes, a class and its subclass, a
// diamond creation and an interface, a type variable and a call returning
// it); getClass() with and without this in a nested class. What the model
// cannot follow (the cast of this to a type variable, getClass) refuses its
// method alone, with a message saying so; every written class passes.
TEST_F(JavaWorkspaces, GenericShapesCostOnlyTheirMethod) {
  Ran run = generate("javagenerics");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javagenerics";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(?:\w+\.)*(\w+)\.(\w+): computed (\d+) unit tests$)");  // "Class.method"
  for (const char* name : {"Coder.step", "Context.advance", "Hex.digits", "Hex.half", "Streams.step", "Choice.step",
                           "Choice.sidesOf", "Choice.orSquare", "Choice.fresh"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // The builder's constructor calls inherited setters unqualified, its own
  // setters return what the inherited ones return, and the codec is built
  // through it: each translates (no unknown type of the generic parent).
  // An inherited check returning (B) this, called on the builder's part,
  // gives back the builder itself, whose inherited getter then reads it.
  EXPECT_GT(computed["Builder.checkedWidth"], 0) << run.err;
  // Instance methods of generic abstract classes run on a concrete subclass
  // whose extends clauses bind the type parameters, also through a generic
  // class in between (HexPipe extends Pipe<String, Hex, HexPipe> extends
  // Streams<T, C, B>); the concrete classes keep their own tests.
  for (const char* name : {"AbstractBuilder.getWidth", "AbstractBuilder.asThis", "Streams.getCoder", "Streams.asThis",
                           "Pipe.getSize", "Pipe.padded", "HexPipe.clamp", "HexPipe.get"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // Setters of a generic builder run on the builder's part: their field
  // writes land in the builder, read back after the call (sizeAfter), also
  // through an override calling two of them and a setter calling a method
  // of its own receiver; the tests below check the values under JUnit.
  for (const char* name :
       {"Maker.Maker", "Maker.setTable", "Maker.setLower", "Maker.sizeAfter", "Base.setSize", "Base.setDecodeRaw"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("another name holds as a copy"), std::string::npos) << run.err;
  // The parent's constructor takes the builder as AbstractBuilder<?, ?> and
  // reads it through its getters: the reads are of the builder's own part.
  // Where the builder overrides such a getter (Oct), the call is refused
  // rather than run as the parent's.
  for (const char* name : {"Builder.get", "Hex.Hex", "Maker.get", "Duo.Duo", "Oct.width"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  EXPECT_EQ(computed["Oct.Oct"], 0) << run.err;
  EXPECT_NE(run.err.find("p/Oct.java: p.Oct.Oct: unsupported: unsupported access\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("wildcard("), std::string::npos) << run.err;
  for (const char* translated : {"Hex.Builder.Builder", "Hex.Builder.setWide", "Hex.Builder.setTable", "Hex.Hex"}) {
    EXPECT_EQ(run.err.find(std::string("p.") + translated + ": internal error"), std::string::npos)
        << translated << "\n"
        << run.err;
  }
  for (const char* line : {
           "p/Coder.java: p.Coder.Context.toString: unsupported: java.lang.Object.getClass is not supported for these "
           "inputs\n",
           "p/Coder.java: p.Coder.Context.name: unsupported: java.lang.Object.getClass is not supported for these "
           "inputs\n",
       }) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
  }
  // Known gap: a path of an inherited method that returns (B) this, run on
  // the analysed object's part, ends with an internal error (as it does for
  // non-generic abstract classes); the method's other paths keep their tests.
  // Pipe.setSize reaches it now that its field write is made.
  std::string others = run.err;
  for (const std::string knownGap : {"p/Coder.java: p.Coder.AbstractBuilder.check: internal error: unknown selector\n",
                                     "p/Pipe.java: p.Pipe.setSize: internal error: unknown selector\n"}) {
    if (auto at = others.find(knownGap); at != std::string::npos) others.erase(at, knownGap.size());
  }
  for (const char* text : {"not all elements have the same type", "incorrect amount of type parameters",
                           "unknown function", "found 0 symbols", "internal error"}) {
    EXPECT_EQ(others.find(text), std::string::npos) << text << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_GE(classes.size(), 4U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  // The object is made as the concrete class, typed as the generic instance
  // the method is declared on; a superclass's initialiser (size = 8) is not
  // taken as the value a test wants.
  // new Hex(4): builder().setPad(4).setWide(true) gives pad 4 and width 4.
  const std::string hex = readFile(workspace + "/p/HexQuillmarkTest.java");
  EXPECT_NE(hex.find("fieldWidth.set(expected, 4);"), std::string::npos) << hex;
  const std::string pipe = readFile(workspace + "/p/PipeQuillmarkTest.java");
  EXPECT_NE(pipe.find("p.Pipe<java.lang.String, p.Hex, p.HexPipe> p2 = "), std::string::npos) << pipe;
  EXPECT_NE(pipe.find("(p.HexPipe.class)"), std::string::npos) << pipe;
  // The conditional's value is the branch Java takes.
  const std::string choice = readFile(workspace + "/p/ChoiceQuillmarkTest.java");
  for (const char* line : {"int expected = 4;", "int expected = 3;"}) {
    EXPECT_NE(choice.find(line), std::string::npos) << line << "\n" << choice;
  }
}

// An anonymous class made by a static field's initializer (whose methods
// use this) costs nothing: the class's static methods keep their tests. A
// type variable's value passed as its bound is passed as it is, and a
// constructor of a class whose type variables refer to each other is
// explored, not refused.
TEST_F(JavaWorkspaces, StaticAnonymousClassesAndTypeVariableArgumentsCostOnlyTheirMethod) {
  Ran run = generate("javaleftout");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaleftout";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");  // "Class.method"
  for (const char* name :
       {"Langs.isNone", "Langs.clamp", "Wrap.Wrap", "Wrap.half", "Wrap.size", "Flow.twice", "Flow.Flow"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  for (const char* text : {"unknown identifier", "unknown function", "internal error", "not translated",
                           "type variable", "cyclic type dependency"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes.size(), 3U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Generic classes whose type variables refer to themselves (T extends
// Relay<C, T, B>, B extends Counter<B>): their methods are explored with
// each such variable read as its bound, a method called on a value of a
// type variable is the bound's, a value passed where its bound is taken
// needs nothing, and the tests make the objects raw, as Java erases them
// (a type argument within those bounds cannot be written).
TEST_F(JavaWorkspaces, TypeVariablesBoundedByTheirOwnClassAreReadAsTheirBounds) {
  Ran run = generate("javaselfbound");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaselfbound";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");  // "Class.method"
  for (const char* name :
       {"Relay.Relay", "Relay.available", "Relay.wide", "Relay.width", "Relay.clamp", "Counter.next"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  for (const char* text : {"cyclic type dependency", "type variable", "internal error", "left out: Internal error"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes.size(), 2U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  const std::string relay = readFile(workspace + "/p/RelayQuillmarkTest.java");
  EXPECT_NE(relay.find("p.Relay r = new p.Relay("), std::string::npos) << relay;
  // Both answers of the bound's method are reached.
  for (const char* line : {"boolean expected = true;", "boolean expected = false;"}) {
    EXPECT_NE(relay.find(line), std::string::npos) << line << "\n" << relay;
  }
}

// A method that gets no test says why: a private method and an instance
// method of an abstract class on a "no tests" line, a method whose class
// holds a table of texts longer than the solver's arrays (which made every
// path infeasible without a word) with its problem; the unrelated class keeps
// its tests.
TEST_F(JavaWorkspaces, MethodsWithoutTestsSayWhy) {
  Ran run = generate("javanotests");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javanotests";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");  // "Class.method" → tests
  EXPECT_GT(computed["Plain.twice"], 0) << run.err;
  for (const char* none : {"Table.clamp", "Table.lookup", "Shape.corners"}) {
    EXPECT_EQ(computed[none], 0) << none << "\n" << run.err;
  }
  for (const char* line : {
           "p/Table.java: p.Table.clamp: no tests: private: reached through its callers\n",
           "p/Table.java: p.Table.lookup: unsupported: arrays of more than 511 elements are not supported: an array "
           "literal of 600 elements\n",
           "p/Shape.java: p.Shape.corners: no tests: an instance method of an abstract class that no translated "
           "concrete class of its package inherits without overriding it\n",
       }) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
  }
  // A problem says why itself; a method with tests needs no word.
  for (const char* quiet : {"Table.lookup: no tests", "Plain.twice: no tests"}) {
    EXPECT_EQ(run.err.find(quiet), std::string::npos) << quiet << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.PlainQuillmarkTest"}) << run.err;
  Ran ran = compileAndRun(root, workspace, classes, {{"HOME", root + "/home"}, {"PATH", systemPath}});
  ASSERT_NE(ran.out.find("OK ("), std::string::npos) << ran.out << ran.err;
  EXPECT_TRUE(expected.empty()) << ran.out;
}

// JDK classes the model holds beside an unrelated method: a table of safe
// bytes in a bit set filled by the class's initializer, a bit set passed in
// (made with its set bits in the test), and requireNonNull on text, an array
// and an object of the project's own class; the tests pass under JUnit and
// state the JVM's values.
TEST_F(JavaWorkspaces, BitSetsAndNullChecksAsJavaHasThem) {
  Ran run = generate("javajdk");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javajdk";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name :
       {"Table.twice", "Table.safe", "Table.escaped", "Table.length", "Table.Table", "Table.size", "Table.strict"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  for (const char* text : {"not modelled", "not supported for these inputs", "cannot parse literal"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.TableQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  const std::string written = readFile(workspace + "/p/TableQuillmarkTest.java");
  // A bit set passed in is made through its own methods; the messages of a
  // negative index ("bitIndex < 0: -1") and of a null check ("data") are the
  // JDK's; an enum's null check gives back the constant (7 for STRICT) and
  // keeps the caller's message ("policy").
  for (const char* text : {"new java.util.BitSet()", "int expected = 16;", "int expected = -4;", "int expected = 7;",
                           "int expected = -6;"}) {
    EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
  }
  EXPECT_EQ(written.find("getDeclaredField(\"word"), std::string::npos) << written;
}

// Faults of the translation that cost a method on real code, beside an
// unrelated method: a constructor that is refused leaves none of its names
// behind (its parameter named like the field hid the field from the next
// method), a null check whose result is dropped stands as a statement, and
// an abstract class's method calling one its subclass implements reads the
// abstract class's field from the object, and a null check of an enum
// gives back the constant; the tests pass under JUnit.
TEST_F(JavaWorkspaces, RefusedConstructorsAndInheritedPartsCostNoOtherMethod) {
  Ran run = generate("javafaults");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javafaults";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name :
       {"Order.twice", "Order.hasCoder", "Order.check", "Part.getLabel", "Word.kind", "Codec.isStrict"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // The codec a builder's constructor makes through its subclass's method
  // reads its class's default policy, which is initialised first: never
  // null.
  EXPECT_EQ(run.err.find("NullPointerException: policy"), std::string::npos) << run.err;
  // The object's label read, and the null label's exception.
  EXPECT_GE(computed["Part.size"], 2) << run.err;
  for (const char* text : {"internal error", "unknown identifier", "unused expression", "unknown selector"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_GE(classes.size(), 3U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Calls through receivers whose class the translation cannot know: a method
// called on a value typed by a type variable is the bound's method (no
// internal error), and the class's other methods and the unrelated class
// keep their tests, which pass under JUnit.
TEST_F(JavaWorkspaces, CallsOnTypeVariableValuesCostOnlyTheirMethod) {
  Ran run = generate("javareceivers");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javareceivers";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");  // "Class.method"
  // A constructor chain calls a method its class overrides (an abstract
  // factory in the parent's constructor): the override runs where it does
  // not use its receiver; one that reads its own field (not yet set while
  // the parent's constructor runs) is refused.
  // Also where the parent is generic and the override's result is the type
  // the subclass binds (Pump extends Source<String, Codec, Pump>).
  for (const char* name : {"Stream.Stream", "Stream.half", "Stream.isStrict", "Codec.isStrict", "Big.Big", "Big.made",
                           "Echo.twice", "Pump.Pump", "Pump.strict"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  EXPECT_EQ(computed["Echo.Echo"], 0) << run.err;
  for (const char* text : {"internal error", "not a struct type", "unknown function"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_GE(classes.size(), 4U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  const std::string big = readFile(workspace + "/p/BigQuillmarkTest.java");
  EXPECT_NE(big.find("int expected = 8;"), std::string::npos) << big;
  const std::string pump = readFile(workspace + "/p/PumpQuillmarkTest.java");
  EXPECT_NE(pump.find("boolean expected = true;"), std::string::npos) << pump;
}

TEST_F(JavaWorkspaces, ObjectsAndNullsHeldAsInterfacesKeepWhatTheyAre) {
  Ran run = generate("javainterfaces");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javainterfaces";
  for (const char* text : {"internal error", "Internal error", "left out"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes.size(), 3U) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  // A default method runs the object's own declaration where its class has
  // one, and the interface's body where it has none.
  const std::string square = readFile(workspace + "/p/SquareQuillmarkTest.java");
  for (const char* text : {"int expected = 4;", "int expected = 8;"}) {
    EXPECT_NE(square.find(text), std::string::npos) << text << "\n" << square;
  }
  // An instance test the static types decide still fails on null.
  for (const char* text : {"p.Square q = null;", "int expected = 0;", "int expected = 1;"}) {
    EXPECT_NE(square.find(text), std::string::npos) << text << "\n" << square;
  }
  const std::string blob = readFile(workspace + "/p/BlobQuillmarkTest.java");
  EXPECT_NE(blob.find("int expected = 6;"), std::string::npos) << blob;
  // A null field seen through its interface is null; an object returned as
  // its interface is written and compared as its own class.
  const std::string holder = readFile(workspace + "/p/HolderQuillmarkTest.java");
  for (const char* text : {"java.lang.CharSequence expected = null;", "boolean expected = true;", "int expected = -1;",
                           "java.lang.CharSequence expected = new java.lang.StringBuilder(\"abc\");"}) {
    EXPECT_NE(holder.find(text), std::string::npos) << text << "\n" << holder;
  }
}

// Class names beside an unrelated method: a class literal's name (a nested
// class's with "$", an interface's), the simple name of a String's class (a null one
// throws), the names of objects made right there, and a codec's refusal of
// an object by its class's name; a class that is not final costs only the
// path that asks for its name. The tests pass under JUnit.
TEST_F(JavaWorkspaces, ClassNamesAsJavaGivesThem) {
  Ran run = generate("javaclassnames");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaclassnames";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Codec.encode", "Codec.nameOf", "Codec.twice"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  EXPECT_GE(computed["Codec.describe"], 4) << run.err;
  EXPECT_EQ(run.err.find("not modelled"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("p.Codec.nameOf: unsupported: java.lang.Object.getClass is not supported for these inputs"),
            std::string::npos)
      << run.err;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.CodecQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
  const std::string written = readFile(workspace + "/p/CodecQuillmarkTest.java");
  for (const char* text : {"\"p.Codec p.Codec$Inner String java.lang.Runnable\"", "\"Innerp.Codec\"", "\"String1\""}) {
    EXPECT_NE(written.find(text), std::string::npos) << text << "\n" << written;
  }
}

// String.format with a constant format becomes the text Java writes: %s,
// %d and %c of primitives, Strings and boxed values (a null one is "null"),
// %x and %X of each integral type (a negative value as its type's unsigned
// value) with a 0 flag and width, %% and %n; an exception's message is
// formatted too. A conversion the model does not write (%-8s) refuses only
// its method. The tests pass under JUnit.
TEST_F(JavaWorkspaces, FormatWithAConstantFormat) {
  Ran run = generate("javaformat");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaformat";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Report.hex", "Report.describe", "Report.check", "Report.negative", "Report.twice"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  EXPECT_EQ(computed.count("Report.padded"), 0U) << run.err;
  EXPECT_NE(run.err.find("p.Report.padded: unsupported: java.lang.String.format is not modelled"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("uncaught java.lang.IllegalArgumentException: Invalid character in input: 0x"),
            std::string::npos)
      << run.err;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.ReportQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Labeled loops: a break or continue of an outer loop from inner loops, a
// switch and a do loop between, and one from the labeled loop's own body.
// Each method gets tests that the JVM confirms; a label on a block refuses
// its method alone.
TEST_F(JavaWorkspaces, LabeledJumpsLeaveTheLoopsJavaLeaves) {
  Ran run = generate("javajumps");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javajumps";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Labels.firstPair", "Labels.rows", "Labels.nested"}) {
    EXPECT_GE(computed[name], 2) << name << "\n" << run.err;
  }
  EXPECT_GT(computed["Labels.step"], 0) << run.err;
  EXPECT_NE(run.err.find("p/Labels.java: p.Labels.block: unsupported: unsupported AST node\n\tdata: LabeledStmt done"),
            std::string::npos)
      << run.err;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.LabelsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Lambdas and method references where the target type is known: passed as
// arguments, returned, and references to a static method, a method of this,
// a method of the first parameter and a constructor, also of a generic
// interface, and a lambda reading a local variable. Their methods get tests
// that the JVM confirms.
TEST_F(JavaWorkspaces, LambdasAndMethodReferencesRunAsJavaRunsThem) {
  Ran run = generate("javalambdas");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javalambdas";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Functions.passed", "Functions.staticReference", "Functions.boundReference",
                           "Functions.unboundReference", "Functions.constructed", "Functions.step"}) {
    EXPECT_GE(computed[name], 2) << name << "\n" << run.err;
  }
  EXPECT_GE(computed["Functions.captures"], 1) << run.err;
  EXPECT_GE(computed["Functions.generic"], 1) << run.err;
  EXPECT_EQ(run.err.find("unresolved type"), std::string::npos) << run.err;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.FunctionsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Instance tests decided where the object's class is known: objects made on
// the path (of a subclass, of a class implementing an interface, or null),
// text held as an object, an object parameter, which is null or a plain
// object (never text nor an array), a mocked interface argument (null or a
// mock, never a class of the code) and an object held as an interface. Every
// outcome the code can reach gets its test, and the tests pass under JUnit.
TEST_F(JavaWorkspaces, InstanceTestsAsJavaDecidesThem) {
  Ran run = generate("javainstanceof");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javainstanceof";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Kinds.kind"], 3) << run.err;
  EXPECT_EQ(computed["Kinds.isText"], 2) << run.err;
  // null, a text, bytes and a plain object.
  EXPECT_EQ(computed["Kinds.check"], 4) << run.err;
  EXPECT_EQ(computed["Kinds.named"], 2) << run.err;
  EXPECT_GT(computed["Kinds.held"], 0) << run.err;
  EXPECT_GT(computed["Kinds.equals"], 0) << run.err;
  EXPECT_GT(computed["Kinds.twice"], 0) << run.err;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.KindsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// An input declared as Object may be a text or bytes: the instance test, the
// cast and the value's own methods follow the solver's choice, and the test
// passes that value. Object's methods called on such an input run only where
// it is no text; an array given back as an Object is expected as that array.
TEST_F(JavaWorkspaces, TextsAndBytesGivenWhereObjectsAreTaken) {
  Ran run = generate("javaobjectinputs");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaobjectinputs";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  // null, empty and non-empty bytes, a short and a long text; a plain object
  // names its class, which ends its path.
  EXPECT_EQ(computed["Coder.encode"], 5) << run.err;
  EXPECT_NE(run.err.find("p.Coder.encode: unsupported: java.lang.Object.getClass is not supported"), std::string::npos)
      << run.err;
  EXPECT_EQ(computed["Coder.widen"], 2) << run.err;
  // A text's equals is not Object's: that path ends, the plain object's runs.
  EXPECT_EQ(computed["Coder.matches"], 2) << run.err;
  EXPECT_NE(run.err.find("p.Coder.matches: unsupported: unsupported access"), std::string::npos) << run.err;
  EXPECT_GT(computed["Coder.equals"], 0) << run.err;
  EXPECT_EQ(computed["Coder.twice"], 2) << run.err;
  // Elements only counted or overwritten are open to the solver: they are
  // given as plain objects, and no method loses its tests.
  EXPECT_EQ(run.err.find("cannot parse literal"), std::string::npos) << run.err;
  EXPECT_EQ(computed["Slots.clear"], 3) << run.err;
  EXPECT_GE(computed["Slots.firstFree"], 3) << run.err;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.CoderQuillmarkTest", "p.SlotsQuillmarkTest"})) << run.err;
  const std::string tests = readFile(workspace + "/p/CoderQuillmarkTest.java");
  for (const char* line :
       {"java.lang.Object obj = \"", "java.lang.Object obj = new byte[]", "java.lang.Object expected = new char[]"}) {
    EXPECT_NE(tests.find(line), std::string::npos) << line << "\n" << tests;
  }
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Digests of the JDK are computed for the bytes a path fixes, and the path
// keeps those bytes: the tests expect the real digests (the run checks
// them), of a byte[], of a text's bytes, of bytes fed one call at a time,
// and where the code reads the hashed bytes again after hashing them. A
// digest given as an argument is made fed with the bytes the path gives it.
TEST_F(JavaWorkspaces, MessageDigestsAreComputed) {
  Ran run = generate("javadigest");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javadigest";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Hashes.clamp"], 3) << run.err;
  const std::string text = readFile(workspace + "/p/HashesQuillmarkTest.java");
  for (const char* method : {"md5", "sha256Head", "joined", "tagged", "feed"}) {
    // A test of the method that ends normally with an expected value.
    EXPECT_TRUE(RE2::PartialMatch(
        text, std::string(R"(public void )") + method + R"(\d+\(\) throws [\w.]+ \{\n(?:\t\t.*\n)*\t\t.* expected = )"))
        << method << "\n"
        << text;
  }
  // The first byte of SHA-256 of no bytes, e3; the MD5 of no bytes.
  EXPECT_NE(text.find("java.lang.String expected = \"e3\";"), std::string::npos) << text;
  EXPECT_NE(text.find("{ ((byte) -44), ((byte) 29), ((byte) -116), ((byte) -39),"), std::string::npos) << text;
  EXPECT_NE(text.find("expected.update(new byte[]{"), std::string::npos) << text;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.HashesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Keyed digests: a MAC initialized with a key the test chooses, fed in
// parts, asked for by a name the caller gives, used before init, computed
// for a fixed key and message without the solver, given as an argument and
// returned; and the key spec's checks. The MACs in the tests are the JDK's.
TEST_F(JavaWorkspaces, KeyedDigestsAreComputed) {
  Ran run = generate("javahmac");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javahmac";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Macs.clamp"], 3) << run.err;
  const std::string text = readFile(workspace + "/p/MacsQuillmarkTest.java");
  for (const char* method : {"sha256", "parts", "length", "available", "fixed", "finish", "keyed", "keyLength"}) {
    EXPECT_TRUE(RE2::PartialMatch(
        text, std::string(R"(public void )") + method + R"(\d+\(\)(?: throws [\w., ]+)? \{\n(?:\t\t.*\n)*\t\t.* expected = )"))
        << method << "\n"
        << text;
  }
  // HMAC-SHA512 of "abc" under the key 1 2 3 begins with 0xda (JDK 17).
  EXPECT_NE(text.find("expected = \"-38:64\";"), std::string::npos) << text;
  // Before init, and an empty or no key.
  for (const char* thrown : {"IllegalStateException", "IllegalArgumentException"}) {
    EXPECT_NE(text.find(std::string("(expected = java.lang.") + thrown), std::string::npos) << thrown << "\n" << text;
  }
  // A name the provider has and one it has not.
  EXPECT_GE(computed["Macs.available"], 2) << run.err;
  EXPECT_NE(text.find(".init(new javax.crypto.spec.SecretKeySpec("), std::string::npos) << text;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.MacsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Tables of fixed size: rows without a size start null without a loop that
// sets them (54 rows would pass the loop limit of 30), Arrays.fill fills
// byte, int and int[] arrays longer than that, and a table of rows in a
// static field costs no type check in the solver's queries (each of them
// took z3 seconds). The unrelated clamp keeps its tests.
TEST_F(JavaWorkspaces, TablesOfFixedSize) {
  Ran run = generate("javatables");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javatables";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Tables.rows"], 2) << run.err;
  EXPECT_EQ(computed["Tables.filled"], 2) << run.err;
  EXPECT_GE(computed["Tables.order"], 4) << run.err;
  EXPECT_EQ(computed["Tables.clamp"], 3) << run.err;
  for (const char* refusal : {"is not modelled", "maximum loop depth", "test generation timed out"}) {
    EXPECT_EQ(run.err.find(refusal), std::string::npos) << refusal << "\n" << run.err;
  }

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.TablesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Bytes gathered in an output stream: escaped bytes in a stream that grows
// past its first size, a range written (bad ranges throw with the JDK's
// message), the text after a reset, and a negative first size. The tests
// pass under JUnit.
TEST_F(JavaWorkspaces, ByteArrayOutputStreamsGatherBytes) {
  Ran run = generate("javastreams");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javastreams";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Escaper.escape"], 4) << run.err;
  EXPECT_GE(computed["Escaper.copy"], 5) << run.err;
  EXPECT_EQ(computed["Escaper.sized"], 2) << run.err;
  EXPECT_EQ(computed["Escaper.twice"], 2) << run.err;
  EXPECT_EQ(run.err.find("unsupported"), std::string::npos) << run.err;
  for (const char* line : {"uncaught java.lang.IllegalArgumentException: Negative initial size: -",
                           "uncaught java.lang.IndexOutOfBoundsException: Range ["}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  const std::string text = readFile(workspace + "/p/EscaperQuillmarkTest.java");
  EXPECT_NE(text.find("byte[] expected = { ((byte) 37), ((byte) 50), ((byte) 53) };"), std::string::npos) << text;
  EXPECT_TRUE(RE2::PartialMatch(text, R"(java.lang.String expected = "2:)")) << text;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.EscaperQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A method that calls a method its class inherits from an abstract class
// without naming the receiver, as this.m() does, and that method's call of
// an abstract method, which runs the class's own: every outcome has its
// test. Beside an unrelated method.
TEST_F(JavaWorkspaces, UnqualifiedCallsOfInheritedMethodsRunOnTheObject) {
  Ran run = generate("javainherited");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javainherited";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Sub.encode"], 3) << run.err;
  EXPECT_EQ(computed["Sub.twice"], 2) << run.err;
  EXPECT_EQ(run.err.find("unsupported access"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/SubQuillmarkTest.java");
  for (const char* line : {"java.lang.String expected = \"long [long]\";", "java.lang.String expected = \"[x]\";"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.BaseQuillmarkTest", "p.SubQuillmarkTest"})) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}


// A class whose static fields hold byte tables and an enumeration constant
// is initialised once for all its methods, and the tables' lengths, elements
// and non-null values are known where the code reads them: the constructor's
// null check, its search for the pad and its comparisons with the tables,
// 28 elements each, fork nothing (the solver was asked some 500 times for
// them), and every written test states what Java does.
TEST_F(JavaWorkspaces, ConstantTablesAndEnumConstantsAreKnownToTheirReaders) {
  Ran run = generate("javastatictables", {"--output", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javastatictables";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Alphabet.Alphabet"], 3) << run.err;
  EXPECT_EQ(computed["Alphabet.clamp"], 2) << run.err;
  EXPECT_GT(computed["Alphabet.isStrict"], 0) << run.err;
  EXPECT_EQ(run.err.find("maximum loop depth"), std::string::npos) << run.err;

  const auto result = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << run.out.substr(0, 2000);
  bool found = false;
  for (const auto& symbol : result.value("Symbols", nlohmann::json::array())) {
    if (symbol.value("Function", nlohmann::json::object()).value("Name", "").find("p/Alphabet//Alphabet!") != 0) {
      continue;
    }
    found = true;
    EXPECT_LT(symbol.value("Metrics", nlohmann::json::object()).value("SolverCalls", 0), 250) << symbol["Metrics"];
  }
  EXPECT_TRUE(found) << run.out.substr(0, 2000);

  const std::string text = readFile(workspace + "/p/AlphabetQuillmarkTest.java");
  for (const char* line : {"fieldMode.set(expected, p.Mode.LENIENT);", "fieldMode.set(expected, p.Mode.STRICT);",
                           "fieldStandard.set(expected, true);"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.AlphabetQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// The JDK's byte streams are the model's: a stream over an array reads,
// copies and skips its bytes with the JDK's range checks and messages, a
// class built on a filter stream constructs, and an IOException is thrown
// and expected like any other exception.
TEST_F(JavaWorkspaces, ByteStreamsReadAsJavaReadsThem) {
  Ran run = generate("javainputstreams");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javainputstreams";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Chunks.Chunks", "Chunks.seen", "Chunks.first", "Chunks.copy", "Chunks.range",
                           "Chunks.skipped", "Chunks.window", "Chunks.twice"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // The range check's message is the JDK's (the run compares it), and an
  // IOException is expected where it is thrown.
  const std::string text = readFile(workspace + "/p/ChunksQuillmarkTest.java");
  EXPECT_TRUE(
      RE2::PartialMatch(text, R"(String expected = "Range \[-?\d+, -?\d+ \+ -?\d+\) out of bounds for length 4";)"))
      << text;
  EXPECT_NE(text.find("(expected = java.io.IOException.class)"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.ChunksQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// An element read at an index a method computes: the array is taken before
// the index runs (a method that swaps the array still reads the old one, and
// a null array fails after the index ran), and a buffer read through its
// position method is explored character by character, and a row read at a
// computed index is the row itself (a write into it stays). Beside them,
// static objects that hold strings, one of them in two fields.
TEST_F(JavaWorkspaces, ElementsAtComputedIndexesAsJavaReadsThem) {
  Ran run = generate("javaelements");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaelements";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(run.err.find("not translated"), std::string::npos) << run.err;
  EXPECT_EQ(computed["Elements.oldTable"], 3) << run.err;
  EXPECT_GE(computed["Elements.sounds"], 5) << run.err;
  EXPECT_EQ(computed["Elements.sign"], 2) << run.err;
  EXPECT_GE(computed["Rows.setSecond"], 4) << run.err;
  const std::string tests = readFile(workspace + "/p/ElementsQuillmarkTest.java");
  for (const char* line :
       {"java.lang.String text = \"C\";\n\t\tint expected = 10;", "java.lang.ArrayIndexOutOfBoundsException.class"}) {
    EXPECT_NE(tests.find(line), std::string::npos) << line << "\n" << tests;
  }

  // Static fields holding objects that hold strings are taken once, and a
  // field that holds another field's object keeps holding that object.
  EXPECT_EQ(computed["Names.isAda"], 2) << run.err;
  const std::string names = readFile(workspace + "/p/NamesQuillmarkTest.java");
  EXPECT_NE(names.find("boolean other = false;\n\t\tboolean expected = true;"), std::string::npos) << names;
  EXPECT_NE(names.find("char expected = 'T';"), std::string::npos) << names;

  const std::string rows = readFile(workspace + "/p/RowsQuillmarkTest.java");
  EXPECT_NE(rows.find("int expected = 5;\n\t\tint actual = p.Rows.setSecond(rows);"), std::string::npos) << rows;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes,
            (std::vector<std::string>{"p.ElementsQuillmarkTest", "p.NamesQuillmarkTest", "p.RowsQuillmarkTest"}))
      << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// An array read out of an object's field is that field's array: writes
// through the local name (handed out by a helper, taken in a loop) are seen
// through the field, and a field given another array leaves the old name its
// old array. Where another name might miss a write (two local names, a write
// through the field) the method is still refused rather than guessed.
TEST_F(JavaWorkspaces, ArraysReadOutOfFieldsStayTheFieldsArrays) {
  Ran run = generate("javabasenbuffers");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javabasenbuffers";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  const std::string shared = "element write into an array that is shared with a field, an element or a slice";
  for (const char* name : {"put", "fill", "replaced"}) {
    EXPECT_GE(computed[std::string("Buffers.") + name], 3) << name << "\n" << run.err;
    EXPECT_EQ(run.err.find(std::string("p.Buffers.") + name + ": unsupported"), std::string::npos) << run.err;
  }
  for (const char* name : {"twoNames", "throughField"}) {
    EXPECT_NE(
        run.err.find(std::string("p.Buffers.") + name + ": unsupported: unsupported assignment\n\tdata: " + shared),
        std::string::npos)
        << name << "\n"
        << run.err;
  }
  EXPECT_GE(computed["Buffers.step"], 2) << run.err;
  const std::string tests = readFile(workspace + "/p/BuffersQuillmarkTest.java");
  // The value read back through the field decides the branch; the old
  // array's write is not seen in the new one.
  for (const char* text : {"int expected = 1;\n\t\tint actual = p.Buffers.put(c, v);",
                           "int expected = 2;\n\t\tint actual = p.Buffers.fill(n);",
                           "int expected = 5;\n\t\tint actual = p.Buffers.replaced(c);"}) {
    EXPECT_NE(tests.find(text), std::string::npos) << text << "\n" << tests;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.BuffersQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A class whose initializer sets a table of 1024 int literals
// (longer than any array a test passes in) gets tests for the methods that
// read it, with the values Java computes; the table is no input of the
// tests.
TEST_F(JavaWorkspaces, DigestTablesOfNumbersLongerThanInputArrays) {
  Ran run = generate("javadigesttables");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javadigesttables";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Crc.entry"], 2) << run.err;
  for (const char* name : {"Crc.update", "Crc.getValue", "Plain.twice"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("elements are not supported"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/CrcQuillmarkTest.java");
  EXPECT_EQ(text.find("getDeclaredField(\"T\")"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.CrcQuillmarkTest", "p.PlainQuillmarkTest"})) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A command line's arrays of texts (copyOfRange, toString), a
// limit read from a system property and a print. copyOfRange of a null array
// throws NullPointerException before it checks a backward range, as the
// JDK's generic one does; a property's name other than null or empty ends
// the path, as does a read of System.out (the JDK declares it null and sets
// it natively: a print was claimed to throw NullPointerException).
TEST_F(JavaWorkspaces, DigestCommandLineArraysOfTexts) {
  Ran run = generate("javadigestcli");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javadigestcli";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"copyOfRange is not modelled", "toString is not modelled", "getInteger is not modelled"}) {
    EXPECT_EQ(run.err.find(name), std::string::npos) << name << "\n" << run.err;
  }
  EXPECT_GE(computed["Cli.Cli"], 3) << run.err;
  EXPECT_GE(computed["Cli.range"], 4) << run.err;
  for (const char* name : {"Cli.backward", "Cli.backwardObjects"}) EXPECT_EQ(computed[name], 2) << name;
  for (const char* name :
       {"Cli.show", "Cli.showFixed", "Cli.rangeFixed", "Cli.limit", "Cli.limitNamed", "Plain.twice"}) {
    EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  }
  // limitNamed's last statement is reached by named properties alone, so
  // the exploration meets them whatever order it takes its paths in.
  EXPECT_NE(run.err.find("p/Cli.java: p.Cli.limitNamed: unsupported: java.lang.Integer.getInteger is not supported "
                         "for these inputs\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(computed["Cli.print"], 1) << run.err;
  EXPECT_NE(run.err.find("p/Cli.java: p.Cli.print: unsupported: java.lang.System.out has an initial value that is not "
                         "modelled\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("p.Cli.print: critical: uncaught java.lang.NullPointerException"), std::string::npos)
      << run.err;
  const std::string text = readFile(workspace + "/p/CliQuillmarkTest.java");
  for (const char* line : {"java.lang.String expected = \"[a, null]\";",
                           "java.lang.String[] expected = { \"b\", \"c\", null, null };", "int expected = 7;"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.CliQuillmarkTest", "p.PlainQuillmarkTest"})) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A class whose initialisation runs on every method's paths
// fills a table by a loop of 64 iterations: the initializers' loops run as
// far as the class's loading does, while a method's own loop keeps the
// loop-depth bound.
TEST_F(JavaWorkspaces, DigestInitializerLoopsRunToTheirEnd) {
  Ran run = generate("javadigestinit");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javadigestinit";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Salt.code"], 3) << run.err;
  EXPECT_GT(computed["Plain.twice"], 0) << run.err;
  EXPECT_EQ(computed["Salt.mix"], 0) << run.err;
  EXPECT_NE(run.err.find("p/Salt.java: p.Salt.mix: warning: test generation stopped because the maximum loop depth "
                         "was reached\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("p.Salt.code: warning"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/SaltQuillmarkTest.java");
  EXPECT_NE(text.find("int i = 0;\n\t\tint expected = 3;"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.PlainQuillmarkTest", "p.SaltQuillmarkTest"})) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A method run on an object that a field holds writes that object: a
// constructor's calls on its field's object (a bit set among them), two
// calls in a row, a method that runs one on its own field, and one on a
// parameter's field each keep their tests, which read the object back after
// the writes. Where the object has a second name (a local taken before the
// call, the receiver given back, a static field any method can write, the
// holder passed along to the method) the write is still refused.
TEST_F(JavaWorkspaces, MethodsOnFieldObjectsWriteTheObject) {
  Ran run = generate("javafieldobjects");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javafieldobjects";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  struct Case {
    const char* method;
    bool refused;
  };
  for (const Case& c : std::vector<Case>{{"Holder.Holder", false},
                                         {"Holder.addTwice", false},
                                         {"Holder.nested", false},
                                         {"Holder.onParameterField", false},
                                         {"Holder.aliasThenCall", true},
                                         {"Holder.chained", true},
                                         {"Holder.keptCopy", true},
                                         {"Holder.passedAlong", true},
                                         {"Holder.onStaticField", true}}) {
    const std::string method = std::string("p.") + c.method;
    EXPECT_EQ(run.err.find(method + ": unsupported: unsupported assignment\n") != std::string::npos, c.refused)
        << method << "\n"
        << run.err;
    if (!c.refused) {
      EXPECT_GE(computed[c.method], 2) << method << "\n" << run.err;
    }
  }
  // A bit set its field holds, written by the constructor, is expected with
  // its bits; a superclass's method that runs another on its own receiver
  // writes the object.
  EXPECT_GE(computed["Marks.Marks"], 3) << run.err;
  const std::string wall = readFile(workspace + "/p/WallQuillmarkTest.java");
  EXPECT_NE(wall.find("int expected = 5;"), std::string::npos) << wall;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.CellQuillmarkTest", "p.HolderQuillmarkTest", "p.MarksQuillmarkTest",
                                               "p.WallQuillmarkTest"}))
      << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// ---- Calls whose method the object's class picks; writes that follow calls ----

// A write into an object whose value or index first writes other fields of
// that object (t.last = t.next(x), seen[count++] = x) keeps those writes:
// the expected counts are Java's (the run checks them), where the write used
// to rebuild the object from its fields as they were before.
TEST_F(JavaWorkspaces, WritesIntoAnObjectKeepWhatTheirValueWrote) {
  Ran run = generate("javawriteorder");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javawriteorder";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Tally.stored", "Tally.appended"}) EXPECT_GT(computed[name], 0) << name << "\n" << run.err;
  EXPECT_EQ(computed["Tally.sign"], 2) << run.err;
  const std::string text = readFile(workspace + "/p/TallyQuillmarkTest.java");
  EXPECT_TRUE(RE2::PartialMatch(text, R"(int expected = 10\d;\s+int actual = p\.Tally\.stored)")) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.TallyQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// An inherited method run on an object this method made (out.toString() of a
// buffer class) calls an abstract method on its receiver: the object's class
// is known exactly, so its own override runs (Output copies, Reversed turns
// the text around), and so does a call through a parent's type on such an
// object (Square's sides, also from Shape's name). The paths get tests whose
// values are Java's, where the call used to end them as unsupported. An
// unrelated method keeps its tests.
TEST_F(JavaWorkspaces, CallsOnObjectsOfAKnownClassRunItsOverride) {
  Ran run = generate("javaexactclass");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaexactclass";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Codes.code"], 4) << run.err;
  EXPECT_GE(computed["Codes.reversed"], 3) << run.err;
  EXPECT_EQ(computed["Codes.twice"], 2) << run.err;
  EXPECT_EQ(computed["Codes.square"], 2) << run.err;
  EXPECT_EQ(run.err.find("unsupported access"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/CodesQuillmarkTest.java");
  EXPECT_NE(text.find("java.lang.String expected = \"sides 4\";"), std::string::npos) << text;
  EXPECT_TRUE(RE2::PartialMatch(text, R"(String expected = "[A-Z#]+";\s+java\.lang\.String actual = p\.Codes\.code)"))
      << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.CodesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A setter of a generic builder two abstract classes up (Middle.setName,
// explored on a Leaf) gives back asThis(), which Java answers with the whole
// object: the tests expect the Leaf with its new name, where the call used to
// end as unsupported (the part it ran on is not of the builder's type).
TEST_F(JavaWorkspaces, SettersOfInheritedBuildersGiveBackTheWholeObject) {
  Ran run = generate("javaselfreturn");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaselfreturn";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Middle.setName"], 2) << run.err;
  EXPECT_GE(computed["Base.setSize"], 1) << run.err;
  EXPECT_EQ(computed["Leaf.twice"], 2) << run.err;
  EXPECT_EQ(run.err.find("unsupported access"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/MiddleQuillmarkTest.java");
  EXPECT_NE(text.find("p.Leaf actual = m.setName(name);"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.BaseQuillmarkTest", "p.LeafQuillmarkTest", "p.MiddleQuillmarkTest"}))
      << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A method of a private nested class reads as private in the model, yet Java
// overrides it: a call that may run a subclass's override (pick's Sub, the
// constructor's start() of a Later) ends as unsupported on that path instead
// of expecting the parent's value, and the other paths keep their tests.
TEST_F(JavaWorkspaces, OverridesAmongPrivateClassesAreNotTakenForTheParentsMethod) {
  Ran run = generate("javaprivateoverride");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaprivateoverride";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Pick.pick", "Pick.made"}) EXPECT_GE(computed[name], 1) << name << "\n" << run.err;
  EXPECT_EQ(computed["Pick.twice"], 2) << run.err;
  const std::string text = readFile(workspace + "/p/PickQuillmarkTest.java");
  EXPECT_EQ(text.find("boolean b = true;"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.PickQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// An object whose only constructor reads a field of its argument is made
// without running that constructor: given null, as a made-up argument, the
// constructor would throw before the test began (its expected object and
// its receivers were built as new Made(null)).
TEST_F(JavaWorkspaces, ConstructorsThatReadTheirArgumentsAreNotRunWithNull) {
  Ran run = generate("javaconstructorreads");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaconstructorreads";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Made.get", "Made.make"}) EXPECT_GE(computed[name], 1) << name << "\n" << run.err;
  const std::string text = readFile(workspace + "/p/MadeQuillmarkTest.java");
  EXPECT_EQ(text.find("new p.Made(null)"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.MadeQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A method run on an object a field holds is bound to the field, and the
// field's object is whole: a call on its receiver inside an inherited method
// (Base.twice calling code()) must not run the field holder's method of that
// name (Holder.code gives 7, Impl.code gives 3): run's tests expected 14 where
// Java gives 6. The call is refused instead; the other methods keep their tests.
TEST_F(JavaWorkspaces, CallsOnAFieldsObjectNeverRunItsHoldersMethods) {
  Ran run = generate("javawholeobject");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javawholeobject";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Holder.code"], 1) << run.err;
  const std::string text = readFile(workspace + "/p/HolderQuillmarkTest.java");
  EXPECT_EQ(text.find("int expected = 14;"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.HolderQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Lambdas and method references of generic interfaces (BiConsumer<byte[],
// State>, Function<String, Integer>) implement the interface with its type
// arguments in their method: a method reference handed to a private helper,
// one called where it is made (whose result needs the referenced method to
// read the object's field) and a lambda whose boxed result is used. Every
// method gets tests that the JVM confirms, the unrelated one too.
TEST_F(JavaWorkspaces, LambdasOfGenericInterfacesRunAsJavaRunsThem) {
  Ran run = generate("javalambdageneric");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javalambdageneric";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Accumulator.decode", "Accumulator.total", "Accumulator.measure", "Accumulator.step"}) {
    EXPECT_GE(computed[name], 2) << name << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("is not modelled"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("unsupported access"), std::string::npos) << run.err;
  // null data, a sum below the bound and one above it, which only the
  // referenced method's run on this object gives.
  EXPECT_GE(computed["Accumulator.total"], 3) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.AccumulatorQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A lambda reads the variables of its method and `this` where it stands:
// from fields of its object, set when it is made. A lambda reading a field
// run by another object of the same class (o.run(x -> v + x)) had tests
// expecting that object's field; parameters and a local are read, and the
// unrelated method keeps its tests. The JVM confirms every test.
TEST_F(JavaWorkspaces, LambdasReadTheVariablesAndObjectWhereTheyStand) {
  Ran run = generate("javalambdacapture");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javalambdacapture";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* name : {"Self.other", "Self.plus", "Self.step"}) {
    EXPECT_GE(computed[name], 3) << name << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("is not modelled"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.SelfQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// ---- Words in capitals; objects made by field initializers ----

// A word made capitals that holds no "W" cannot hold "WITZ": the solver is
// told so with the search, and origin is explored to its end inside the
// limit (it used to wait on that one question until the time-out). An inner
// class's final builder, made by its field's initializer from the outer
// object's limit, is never null in a receiver: isFull reads its length
// (every test used to end with a NullPointerException Java cannot give),
// and add appends to it (the builder it gives back is taken by no one, so
// no second name holds the field's object), the expected builder made with
// its text.
TEST_F(JavaWorkspaces, CapitalWordsAndInitializedBuildersAsJavaHasThem) {
  Ran run = generate("javametaphonewords");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javametaphonewords";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+(?:\.\w+)?)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(run.err.find("p.Words.origin: warning: test generation timed out"), std::string::npos) << run.err;
  EXPECT_GE(computed["Words.origin"], 5) << run.err;
  EXPECT_EQ(run.err.find("NullPointerException"), std::string::npos) << run.err;
  EXPECT_GE(computed["Coder.Result.isFull"], 2) << run.err;
  EXPECT_GE(computed["Coder.Result.add"], 2) << run.err;
  EXPECT_EQ(run.err.find("unsupported assignment"), std::string::npos) << run.err;
  EXPECT_GE(computed["Coder.twice"], 2) << run.err;
  const std::string text = readFile(workspace + "/p/CoderQuillmarkTest.java");
  EXPECT_EQ(text.find("fieldText.set(r, null);"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.CoderQuillmarkTest", "p.WordsQuillmarkTest"})) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A codec built from a builder whose parent class holds a table of 40
// entries: the constructors search the table for the pad (a for-each) and
// compare it with the default (Arrays.equals). The table read back through
// the builder's part is the known one, so neither loop forks or stops at the
// loop limit of 30, and both constructors get their tests; the unrelated
// clamp keeps its three.
TEST_F(JavaWorkspaces, BaseNTablesReadBackThroughABuilder) {
  Ran run = generate("javabasentables");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javabasentables";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  // Codec() and Codec(byte): a pad in the table throws, any other is kept.
  EXPECT_GE(computed["Codec.Codec"], 3) << run.err;
  EXPECT_EQ(computed["Codec.clamp"], 3) << run.err;
  for (const char* refusal : {"maximum loop depth", "test generation timed out"}) {
    EXPECT_EQ(run.err.find(refusal), std::string::npos) << refusal << "\n" << run.err;
  }
  EXPECT_NE(run.err.find("uncaught java.lang.IllegalArgumentException: the table holds the pad"), std::string::npos)
      << run.err;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.CodecQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Fields of an abstract class or interface that a path never uses are null
// in its test, also where the class is generic, holds an enum (whose queries
// carry no goals) or inherits the field (a filter stream's source); an
// argument of an abstract class is null where the path allows. A call of an
// abstract method on an object of unknown class ends its own path only: the
// null receiver still gets its test.
TEST_F(JavaWorkspaces, StreamsWithAbstractFieldsGetTheirTests) {
  Ran run = generate("javastreamfields");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javastreamfields";
  EXPECT_FALSE(RE2::PartialMatch(run.err, R"(p/Wrapped\.java: [\w.]+: test \d+ left out)")) << run.err;
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const auto& [name, tests] : std::vector<std::pair<const char*, int>>{{"Wrapped.markSupported", 1},
                                                                            {"Wrapped.available", 2},
                                                                            {"Wrapped.strict", 2},
                                                                            {"Wrapped.Wrapped", 1},
                                                                            {"Wrapped.run", 1},
                                                                            {"Wrapped.twice", 1}}) {
    EXPECT_GE(computed[name], tests) << name << "\n" << run.err;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.WrappedQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// An exception made with the index error it caught as its cause: the test of
// that path cannot write the cause (an object held as Throwable), which costs
// that path's test only. Before, it ended the method's exploration with an
// internal error; the method keeps its other paths' tests, the unrelated
// method its own, and the JVM confirms them.
TEST_F(JavaWorkspaces, AnExceptionsCauseCostsOnlyItsPath) {
  Ran run = generate("javaexceptioncause");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaexceptioncause";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Causes.digit"], 4) << run.err;
  EXPECT_EQ(computed["Causes.twice"], 3) << run.err;
  EXPECT_EQ(run.err.find("nternal error"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("p.Causes.digit: unsupported: an object held as one of its superclasses is not modelled"),
            std::string::npos)
      << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.CausesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Base-N codecs: a constructor that calls an inherited method, which calls
// an override reading a field the parent's constructor set, runs that
// override on the object as it is, also through this(...); the written
// expectations agree with the JVM. Where the parent's constructor itself
// calls an override that reads the object, the path stays refused (Java
// would see the subclass's fields still at their defaults there).
TEST_F(JavaWorkspaces, BaseNConstructorsRunOverridesOnTheObjectUnderConstruction) {
  Ran run = generate("javabasenconstructed");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javabasenconstructed";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Letters.Letters"], 4) << run.err;
  EXPECT_GE(computed["Letters.twice"], 2) << run.err;
  EXPECT_EQ(computed["Sized.Sized"], 0) << run.err;
  EXPECT_EQ(run.err.find("p.Letters.Letters: unsupported"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("p.Letters.Letters: critical: uncaught java.lang.NullPointerException"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("p.Sized.Sized: unsupported: unsupported access"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes,
            (std::vector<std::string>{"p.CodecQuillmarkTest", "p.LettersQuillmarkTest", "p.SizedQuillmarkTest"}))
      << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A word's characters copied into an array and a builder, then read in a
// loop: the lengths the first loop learns stand for the copies, and the
// tests written from them agree with the JVM; the unrelated method keeps
// its tests.
TEST_F(JavaWorkspaces, PhoneticLengthsOfAWordHoldForItsCopies) {
  Ran run = generate("javaphoneticlengths");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaphoneticlengths";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Codes.code"], 6) << run.err;
  EXPECT_EQ(computed["Codes.twice"], 3) << run.err;
  EXPECT_EQ(run.err.find("nternal error"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.CodesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Bytes gathered in a byte buffer of a computed size (allocate, put, flip,
// get, remaining, array), a wrapped range and a buffer given by the caller:
// each outcome has its test, with the JDK's exceptions and messages, a
// caller's buffer is written as wrap with its limit and position, and the
// unrelated method keeps its tests. Before, every path that made a buffer
// ended at allocate.
TEST_F(JavaWorkspaces, ByteBuffersGatherAndGiveBackBytes) {
  Ran run = generate("javanetbytebuffers");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javanetbytebuffers";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Packer.spaces"], 4) << run.err;
  EXPECT_EQ(computed["Packer.roundTrip"], 4) << run.err;
  EXPECT_GE(computed["Packer.window"], 5) << run.err;
  EXPECT_GE(computed["Packer.peek"], 3) << run.err;
  EXPECT_EQ(computed["Packer.twice"], 2) << run.err;
  // Only the caller's buffer may end paths: those of states no buffer has.
  for (const char* method : {"spaces", "roundTrip", "window"}) {
    EXPECT_EQ(run.err.find(std::string("p.Packer.") + method + ": unsupported"), std::string::npos) << run.err;
  }
  EXPECT_EQ(run.err.find("left out"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("critical: uncaught java.lang.ArrayIndexOutOfBoundsException"), std::string::npos) << run.err;
  for (const char* line : {"uncaught java.lang.IllegalArgumentException: capacity < 0: (-1 < 0)",
                           "uncaught java.nio.BufferOverflowException", "uncaught java.nio.BufferUnderflowException",
                           "uncaught java.lang.IndexOutOfBoundsException"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  const std::string text = readFile(workspace + "/p/PackerQuillmarkTest.java");
  EXPECT_NE(text.find("byte[] expected = { ((byte) 32) };"), std::string::npos) << text;
  EXPECT_NE(text.find("java.nio.ByteBuffer buffer = java.nio.ByteBuffer.wrap(new byte[]{ ((byte) "), std::string::npos)
      << text;

  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.PackerQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// The model query of a path leaves out what the class's initializers made
// and the path never reads (a second table, Locale's constants); what it
// reads (an entry of one table, another's length) stays, and the expected
// values are the JVM's. The unrelated clamp keeps its three tests.
TEST_F(JavaWorkspaces, ModelQueriesKeepOnlyTheTablesAPathReads) {
  Ran run = generate("javaslicedtables");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaslicedtables";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Tables.day"], 3) << run.err;
  EXPECT_EQ(computed["Tables.monthCount"], 1) << run.err;
  EXPECT_GE(computed["Tables.startsWithVowel"], 3) << run.err;
  EXPECT_EQ(computed["Tables.clamp"], 3) << run.err;
  EXPECT_EQ(run.err.find("test generation timed out"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/TablesQuillmarkTest.java");
  EXPECT_TRUE(RE2::PartialMatch(text, R"re(java\.lang\.String expected = "(MON|TUE|WED|THU|FRI)";)re")) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.TablesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Checksum rounds: reads of a static table at an index masked from the
// value an earlier read gave, bytes put together with masks and shifts. Every
// path gets its test, the values are those the JVM computes, and the
// unrelated method keeps its own tests.
TEST_F(JavaWorkspaces, DigestTableRoundsGetTheirTests) {
  Ran run = generate("javatablerounds");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javatablerounds";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Checksum.update"], 3) << run.err;
  EXPECT_GE(computed["Checksum.pack"], 2) << run.err;
  EXPECT_GE(computed["Checksum.twice"], 2) << run.err;
  EXPECT_EQ(run.err.find("time-out"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.ChecksumQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A final table that the constructors copy from their argument (an array's
// clone(), a text's toCharArray()) holds any array but null: the method that
// indexes it gets tests that read an entry, the receiver's table is never
// null, and the unrelated method keeps its own tests.
TEST_F(JavaWorkspaces, TablesCopiedByConstructorsHoldAnyArray) {
  Ran run = generate("javacopiedtables");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javacopiedtables";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Letters.code"], 3) << run.err;
  EXPECT_GE(computed["Letters.twice"], 2) << run.err;
  EXPECT_EQ(run.err.find("p.Letters.code: critical: uncaught java.lang.NullPointerException"), std::string::npos)
      << run.err;
  const std::string text = readFile(workspace + "/p/LettersQuillmarkTest.java");
  EXPECT_EQ(text.find("fieldCodes.set(l, null);"), std::string::npos) << text;
  // An entry is read and returned: a test of code() expects a character.
  EXPECT_TRUE(RE2::PartialMatch(text, R"re(char expected = [^;]+;\s+char actual = l\.code\(letter\);)re")) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.LettersQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Arrays a helper hands back under the name of one of its locals (a byte
// buffer's own array or a copy of its bytes, a field's array): the callers
// that pass them on, write through them or have a variable of the same name
// get their tests, which hold under the JVM.
TEST_F(JavaWorkspaces, ArraysReturnedByTheirLocalsGetTheirTests) {
  Ran run = generate("javareturnedarrays");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javareturnedarrays";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Bytes.text"], 3) << run.err;
  EXPECT_GE(computed["Bytes.letters"], 3) << run.err;
  EXPECT_GE(computed["Bytes.written"], 3) << run.err;
  EXPECT_GE(computed["Bytes.shadowed"], 2) << run.err;
  EXPECT_GE(computed["Bytes.twice"], 2) << run.err;
  EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.BytesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Library constructs the model lacks, each beside a method that keeps its
// tests: a static map made by a JDK constructor without a model ends only the
// paths that read it, a list over an array refuses its own method. A try
// with a byte stream as its resource gets its tests.
TEST_F(JavaWorkspaces, LibraryConstructsTheModelLacksCostOnlyTheirMethod) {
  Ran run = generate("javalibraryconstructs");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javalibraryconstructs";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Cache.clamp"], 2) << run.err;
  EXPECT_GE(computed["Closing.twice"], 2) << run.err;
  EXPECT_GE(computed["Listed.half"], 1) << run.err;
  EXPECT_NE(run.err.find("p.Cache.size: unsupported: p.Cache.SEEN has an initial value that is not modelled"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("p.Listed.count: unsupported: java.util.Arrays.asList is not modelled"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("p.Listed.frozen: unsupported: an argument of a library type that the model matches to no "
                         "overload: p.Listed.<init>(Set)"),
            std::string::npos)
      << run.err;
  EXPECT_GE(computed["Closing.written"], 1) << run.err;
  EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes,
            (std::vector<std::string>{"p.CacheQuillmarkTest", "p.ClosingQuillmarkTest", "p.ListedQuillmarkTest"}))
      << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A walk over a text with charAt and a builder's appends: the bounds checks
// inside the library's charAt are decided from the lengths the path knows
// (the loop's own condition, a builder as long as what it was given), so
// the exploration ends well within its time; the other two methods keep
// their tests.
TEST_F(JavaWorkspaces, StringWalksDecideTheirBoundsChecks) {
  Ran run = generate("javastringwalk");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javastringwalk";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Words.squeeze"], 6) << run.err;
  EXPECT_GE(computed["Words.mirrored"], 3) << run.err;
  EXPECT_GE(computed["Words.clamp"], 3) << run.err;
  EXPECT_EQ(run.err.find("time-out"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.WordsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A loop over a word's characters with a switch of many letter cases, and a
// start that fixes the letter the loop begins with ("KN", "WR"): the paths
// go into the cases' bodies and out of the loop to their tests, those of the
// fixed starts included, every expected code is the JVM's, and the unrelated
// method keeps its own tests. A switch whose subject can take one case's
// letter or a letter of no case still reaches its default.
TEST_F(JavaWorkspaces, LetterCasesInsideALoopGetTheirTests) {
  Ran run = generate("javalettercases");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javalettercases";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Sounds.code"], 10) << run.err;
  EXPECT_GE(computed["Sounds.twice"], 2) << run.err;
  EXPECT_EQ(computed["Sounds.mark"], 3) << run.err;
  const std::string text = readFile(workspace + "/p/SoundsQuillmarkTest.java");
  for (const char* mark : {"c = 'b';", "c = 'B';", "int expected = 5;", "int expected = 2;"}) {
    EXPECT_NE(text.find(mark), std::string::npos) << mark << "\n" << text;
  }
  for (const char* shown : {R"re(word = "KN[^"]*";\s+java\.lang\.String expected = "N)re",
                            R"re(word = "WR[^"]*";\s+java\.lang\.String expected = "R)re",
                            R"re(word = "B[^"]*";\s+java\.lang\.String expected = "P)re"}) {
    EXPECT_TRUE(RE2::PartialMatch(text, shown)) << shown << "\n" << text;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.SoundsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Arrays the code makes longer than a test's inputs may be (a work buffer of
// 8192 bytes, one a helper puts into an object's field) keep their paths,
// with the lengths the code gives them; a result longer than a test prints
// gets no test rather than a wrong one, and a negative length still throws.
TEST_F(JavaWorkspaces, ArraysTheCodeMakesLongerThanInputsKeepTheirPaths) {
  Ran run = generate("javabigbuffers");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javabigbuffers";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Buffers.first"], 3) << run.err;
  EXPECT_GE(computed["Buffers.put"], 6) << run.err;
  EXPECT_GE(computed["Buffers.shifted"], 4) << run.err;
  EXPECT_EQ(computed["Buffers.sized"], 2) << run.err;
  EXPECT_GE(computed["Buffers.step"], 2) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  const std::string tests = readFile(workspace + "/p/BuffersQuillmarkTest.java");
  // A first element over 3, and the 8192 zeros past an empty input; a new
  // context's buffer of the helper's 8192 bytes, read back through the field;
  // a result of 600 bytes, written at its length.
  for (const char* text : {"int expected = 1;\n\t\tint actual = p.Buffers.first(in);",
                           "int expected = 0;\n\t\tint actual = p.Buffers.first(in);",
                           "int expected = 1;\n\t\tint actual = p.Buffers.put(context, v);",
                           "int expected = 2;\n\t\tint actual = p.Buffers.put(context, v);",
                           "int expected = 8192;\n\t\tint actual = p.Buffers.shifted(n);",
                           "java.lang.NegativeArraySizeException.class", "byte[] expected = new byte[600];"}) {
    EXPECT_NE(tests.find(text), std::string::npos) << text << "\n" << tests;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.BuffersQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Patterns fixed in the code (static final fields compiled from constants,
// literals given to the text methods): a whole-text match, a found match, a
// replaced prefix or suffix of one length, a replaced one-character class, a
// run of one and a split get tests of their outcomes, the unrelated method
// keeps its tests, and every test holds under the JVM.
TEST_F(JavaWorkspaces, FixedPatternsMatchAndReplaceAsJavaDoes) {
  Ran run = generate("javaregex");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaregex";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* method : {"Codes.front", "Codes.back", "Codes.salt", "Codes.squeeze", "Codes.vowel"}) {
    EXPECT_GE(computed[method], 3) << method << "\n" << run.err;
  }
  EXPECT_GE(computed["Codes.code"], 4) << run.err;
  EXPECT_GE(computed["Codes.pieces"], 4) << run.err;
  EXPECT_GE(computed["Codes.twice"], 2) << run.err;
  // Only a text ending in a line terminator, before which Java's "$" also
  // matches, is refused, and only by the pattern ending in "$".
  EXPECT_NE(run.err.find("p.Codes.back: unsupported: java.util.regex.Matcher.replaceFirst is not supported"),
            std::string::npos)
      << run.err;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("unsupported") == std::string::npos) continue;
    EXPECT_TRUE(line.starts_with("p/Codes.java: p.Codes.back: unsupported: ")) << line;
  }
  const std::string tests = readFile(workspace + "/p/CodesQuillmarkTest.java");
  for (const char* text :
       {"int expected = 1;\n\t\tint actual = p.Codes.code(s);", "int expected = 2;\n\t\tint actual = p.Codes.code(s);",
        "java.lang.IllegalArgumentException.class", "int actual = p.Codes.salt(salt);"}) {
    EXPECT_NE(tests.find(text), std::string::npos) << text << "\n" << tests;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.CodesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A word searched for letters and for a pair ("CZ") whose first letter the
// path never searches on its own, and for silent starts held in a static
// table, then one handler per letter: the checks of a pair found stay quick
// and the model queries leave the class's tables out, so the handlers past
// the searches get their tests (a CH, another C, a vowel, a silent start),
// with the values Java gives; the unrelated method keeps its own tests.
TEST_F(JavaWorkspaces, SearchedWordsReachTheirLetterHandlers) {
  Ran run = generate("javawordsearches");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javawordsearches";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Words.first"], 10) << run.err;
  EXPECT_GE(computed["Words.twice"], 2) << run.err;
  const std::string text = readFile(workspace + "/p/WordsQuillmarkTest.java");
  for (const char* shown : {R"re(word = "CH[^"]*";\s+java\.lang\.String expected = "X";)re",
                            R"re(word = "C([^H"][^"]*)?";\s+java\.lang\.String expected = "(S|K)";)re",
                            R"re(word = "[AEIOU][^"]*";\s+java\.lang\.String expected = "A";)re",
                            R"re(word = "(KN|WR|PS)[^"]*";\s+java\.lang\.String expected = "(N|R|RE)";)re"}) {
    EXPECT_TRUE(RE2::PartialMatch(text, shown)) << shown << "\n" << text;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.WordsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Buffers of a nested class over a char array: one holds the array it was
// given, the other one it made and fills with element writes. The writes
// into the made array go on although the given one is shared with its
// caller, so the loop gets tests past its first put (a repeated letter
// kept once, a digit as '#'); a write that a second name of the array would
// not see stays refused, and the unrelated method keeps its tests.
TEST_F(JavaWorkspaces, FieldArraysTheCodeMadeTakeElementWrites) {
  Ran run = generate("javabufferfields");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javabufferfields";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Pairs.squeeze"], 6) << run.err;
  EXPECT_GE(computed["Pairs.clamp"], 3) << run.err;
  const std::string text = readFile(workspace + "/p/PairsQuillmarkTest.java");
  for (const char* shown : {R"re(word = "[^"]";\s+java\.lang\.String expected = "#")re",
                            R"re(word = "[^"]+";\s+java\.lang\.String expected = "[^"]+!")re"}) {
    EXPECT_TRUE(RE2::PartialMatch(text, shown)) << shown << "\n" << text;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.PairsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A constructor that makes a buffer of 4096 or 8192 bytes, reached from a
// builder that passes itself as its generic parent: the constructor and the
// builder's get() state the object they made, buffer included, at its
// length; a result of 1000 bytes is written as a made array and the elements
// that differ; the unrelated method keeps its own tests.
TEST_F(JavaWorkspaces, ObjectsHoldingMadeBuffersGetTheirTests) {
  Ran run = generate("javamadebuffers");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javamadebuffers";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.([\w.]+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Chunks.Builder.get"], 1) << run.err;
  EXPECT_GE(computed["Chunks.block"], 1) << run.err;
  EXPECT_GE(computed["Chunks.step"], 2) << run.err;
  // The public constructor and the private one share the name.
  EXPECT_GE(computed["Chunks.Chunks"], 1) << run.err;
  EXPECT_EQ(run.err.find("no path reached the end"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("without inputs the solver's model allows"), std::string::npos) << run.err;
  const std::string tests = readFile(workspace + "/p/ChunksQuillmarkTest.java");
  for (const char* text : {"p.Chunks actual = b.get();", "p.Chunks actual = new p.Chunks(wide);",
                           "byte[] made = new byte[1000];", "made[0] = ((byte) 7);"}) {
    EXPECT_NE(tests.find(text), std::string::npos) << text << "\n" << tests;
  }
  EXPECT_TRUE(RE2::PartialMatch(tests, R"(fieldBuf\.set\(expected, new byte\[(4096|8192)\]\);)")) << tests;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.ChunksQuillmarkTest", "p.PartsQuillmarkTest"})) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Searches whose position a method keeps (a replace's loop, a letter searched
// for again) are decided within the time-out: the replaced text keeps its
// first letter when the rest lacks it, and the unrelated method keeps its
// tests.
TEST_F(JavaWorkspaces, SearchPositionsKeptInVariablesEndBeforeTheTimeOut) {
  Ran run = generate("javatextsearches");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javatextsearches";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Names.consonants"], 4) << run.err;
  EXPECT_EQ(computed["Names.twice"], 3) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.NamesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A class extending the JDK's filter output stream: its constructor's test
// compares the object without the JDK's close lock, closing a closed stream
// does nothing, and the filter's range check throws before the sink is
// reached. Beside an unrelated method.
TEST_F(JavaWorkspaces, FilterOutputStreamsAreMadeAndClosed) {
  Ran run = generate("javafilterstreams");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javafilterstreams";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Tagged.Tagged"], 3) << run.err;
  EXPECT_EQ(computed["Tagged.closedWithoutSink"], 2) << run.err;
  EXPECT_GE(computed["Tagged.written"], 3) << run.err;
  EXPECT_EQ(computed["Tagged.sign"], 3) << run.err;
  for (const char* text : {"unsupported", "overflow"}) {
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }
  const std::string tests = readFile(workspace + "/p/TaggedQuillmarkTest.java");
  EXPECT_NE(tests.find("EqualsBuilder.reflectionEquals(expected, actual, false, null, true, \"closeLock\")"),
            std::string::npos)
      << tests;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.TaggedQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Charset and digest names the test chooses: each charset's or algorithm's
// names are one test, so every outcome the method branches on gets its
// name within the time-out; an object holding a digest is compared with the
// digest's text. Beside an unrelated method.
TEST_F(JavaWorkspaces, NamedCharsetsAndDigestsAreLookedUpInTime) {
  Ran run = generate("javanamedcharsets");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javanamedcharsets";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Named.width"], 2) << run.err;
  EXPECT_GE(computed["Named.family"], 4) << run.err;
  EXPECT_GE(computed["Named.digestSize"], 6) << run.err;
  EXPECT_EQ(computed["Named.sign"], 3) << run.err;
  EXPECT_GE(computed["Hasher.Hasher"], 3) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  // An object's digest is compared by its text, not by reflection into the
  // JDK's provider.
  EXPECT_NE(readFile(workspace + "/p/HasherQuillmarkTest.java")
                .find("assertEquals(java.lang.String.valueOf(FieldUtils.readField(expected, \"digest\", true)), "
                      "java.lang.String.valueOf(FieldUtils.readField(actual, \"digest\", true)));"),
            std::string::npos);
  const std::string tests = readFile(workspace + "/p/NamedQuillmarkTest.java");
  for (const char* text : {"java.lang.String expected = \"eight\";", "java.lang.String expected = \"little\";",
                           "int expected = 2;", "int expected = 1;", "int expected = 0;"}) {
    EXPECT_NE(tests.find(text), std::string::npos) << text << "\n" << tests;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.HasherQuillmarkTest", "p.NamedQuillmarkTest"})) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A digest written as hexadecimal text: an array as long as the digest's
// bytes shifted left once, and the library's own loop making a text of its
// 32 characters, run to their end. Beside an unrelated method.
TEST_F(JavaWorkspaces, HexTextsOfDigestsAreMadeToTheirEnd) {
  Ran run = generate("javadigesthex");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javadigesthex";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_EQ(computed["Hexed.md5Hex"], 2) << run.err;
  EXPECT_EQ(computed["Hexed.padded"], 2) << run.err;
  EXPECT_EQ(computed["Hexed.sign"], 3) << run.err;
  EXPECT_EQ(run.err.find("maximum loop depth"), std::string::npos) << run.err;
  const std::string tests = readFile(workspace + "/p/HexedQuillmarkTest.java");
  for (const char* text : {"java.lang.String expected = \"d41d8cd98f00b204e9800998ecf8427e\";",
                           "java.lang.String expected = \"+.......................................\";"}) {
    EXPECT_NE(tests.find(text), std::string::npos) << text << "\n" << tests;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.HexedQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// What a match holds: the groups and bounds of a found or whole-text match
// (a group that took no part is null), with the exception of an invalid
// text; a random source made on every call costs only the path that draws
// from it, and one returned is no expected value. The unrelated method keeps
// its tests.
TEST_F(JavaWorkspaces, MatchGroupsAndUndrawnRandomSourcesGetTheirTests) {
  Ran run = generate("javaregexgroups");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaregexgroups";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.([\w@]+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Salts.parts"], 2) << run.err;
  EXPECT_GE(computed["Salts.name"], 2) << run.err;
  EXPECT_GE(computed["Salts.salted"], 1) << run.err;
  EXPECT_GE(computed["Salts.clamp"], 2) << run.err;
  EXPECT_EQ(run.err.find("group is not supported"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("SecureRandom is not supported"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/SaltsQuillmarkTest.java");
  // A match's parts are expected as texts, an invalid salt as its exception.
  EXPECT_TRUE(RE2::PartialMatch(text, R"re(String expected = "[56]:)re")) << text;
  EXPECT_NE(text.find("IllegalArgumentException"), std::string::npos) << text;
  // Two sources never compare equal: a made one is neither given nor expected.
  EXPECT_EQ(text.find("new java.util.Random"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.SaltsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Patterns compiled into static fields and used through their matchers:
// the compiled text and its shape are known where the matcher reads them, so
// a chain of rewrites asks the solver only about the input, and each rewrite
// that applies is reached (an input that starts with "MAC" or "KN" and ends
// with "EE" or "IE"); a search for every digit and a whole-text match get
// their tests too, and the unrelated method keeps its own.
TEST_F(JavaWorkspaces, PatternsInStaticFieldsAreKnownWhereTheyAreUsed) {
  Ran run = generate("javastaticpatterns");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javastaticpatterns";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Names.shorten"], 5) << run.err;
  EXPECT_GE(computed["Names.mask"], 3) << run.err;
  EXPECT_GE(computed["Names.code"], 3) << run.err;
  EXPECT_EQ(computed["Names.clamp"], 2) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/NamesQuillmarkTest.java");
  for (const std::string expected : {"String expected = \"both:", "String expected = \"one:",
                                     "String expected = \"plain\";", "int expected = 1;"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.NamesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Tables of string literals, in a static final field and in locals: an
// entry read at a fixed place is the literal's own object (no read out of
// the table, no nil check), while an entry written over, at a fixed place or
// one the input chooses, a table handed to a method that writes into it and
// a null entry keep what Java does. Every outcome gets its test well within
// the time, and every test passes under JUnit.
TEST_F(JavaWorkspaces, TablesOfStringLiteralsAreKnownWhereTheyAreRead) {
  Ran run = generate("javatexttables");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javatexttables";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Starts.isSilentStart"], 3) << run.err;
  EXPECT_GE(computed["Starts.ending"], 6) << run.err;
  EXPECT_GE(computed["Starts.rewritten"], 3) << run.err;
  EXPECT_GE(computed["Starts.handedOver"], 2) << run.err;
  EXPECT_GE(computed["Starts.holes"], 2) << run.err;
  EXPECT_EQ(run.err.find("time-out"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.StartsQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Case conversion and classification of characters beyond ASCII: a word
// upper-cased and then read character by character reaches its umlauts, a
// filter by Character.isLetter keeps letters of any script, and a char's
// class and case come from the JDK's tables; every test passes under JUnit,
// and the unrelated method keeps its own tests.
TEST_F(JavaWorkspaces, CaseAndLettersBeyondAsciiGetTheirTests) {
  Ran run = generate("javacaseletters");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javacaseletters";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Letters.umlauts"], 5) << run.err;
  EXPECT_GE(computed["Letters.lower"], 3) << run.err;
  EXPECT_GE(computed["Letters.letters"], 2) << run.err;
  EXPECT_GE(computed["Letters.kind"], 4) << run.err;
  EXPECT_GE(computed["Letters.twice"], 1) << run.err;
  EXPECT_EQ(run.err.find("time-out"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  // An umlaut read after the conversion, from a lower-case letter.
  const std::string text = readFile(workspace + "/p/LettersQuillmarkTest.java");
  EXPECT_NE(text.find("\\u00e4"), std::string::npos) << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.LettersQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A word upper-cased (lower-cased) and then read character by character, by
// index and by part, as phonetic encoders read it: each character read is
// the converted character of the input, every outcome gets its test well
// within the time given, and every test passes under JUnit.
TEST_F(JavaWorkspaces, ReadsOfAConvertedWordGetEveryOutcome) {
  Ran run = generate("javaupperreads");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaupperreads";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  // -1, the twelve scores the four conditions allow, and the null word.
  EXPECT_GE(computed["Codes.code"], 11) << run.err;
  EXPECT_GE(computed["Codes.tail"], 4) << run.err;
  EXPECT_EQ(run.err.find("time-out"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.CodesQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Reads through resources of the project's own AutoCloseable class: each is
// closed after the block, whether it returns or throws, in reverse order and
// before the statement's catch and finally; a null resource is not closed; a
// close that throws after the block threw leaves the block's exception, also
// a null dereference's. The unrelated method keeps its tests.
TEST_F(JavaWorkspaces, ResourcesAreClosedAsJavaClosesThem) {
  Ran run = generate("javaresources");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaresources";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Reading.one"], 3) << run.err;
  EXPECT_GE(computed["Reading.two"], 3) << run.err;
  EXPECT_GE(computed["Reading.returned"], 2) << run.err;
  EXPECT_GE(computed["Reading.existing"], 2) << run.err;
  EXPECT_GE(computed["Reading.length"], 2) << run.err;
  EXPECT_GE(computed["Reading.twice"], 2) << run.err;
  EXPECT_EQ(run.err.find("unsupported AST node"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// The methods of a list that take a lambda: forEach in order and removeIf,
// on a list of several elements added at its end. A map class of the project's own that names
// Map.Entry keeps its methods' tests, and so does the unrelated method.
TEST_F(JavaWorkspaces, CollectionMethodsTakeTheirLambdas) {
  Ran run = generate("javacollections");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javacollections";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  for (const char* method : {"Lists.digits", "Lists.kept", "Lists.twice", "Slot.get", "Slot.put"}) {
    EXPECT_GE(computed[method], 2) << method << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find("is not modelled"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Hash maps and sets: a builder whose fields start empty gets its tests, the
// expected object made with empty ones and compared with them by equals; a
// map or set made with a capacity throws for a negative one and takes its
// first entry; texts are sorted as the JDK sorts them; array lists in tests
// are made element by element and compared by equals; the unrelated method
// keeps its tests.
TEST_F(JavaWorkspaces, JdkCollectionsAndSortsAreModelled) {
  Ran run = generate("javajdkcollections");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javajdkcollections";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Tree.named"], 1) << run.err;
  EXPECT_GE(computed["Tree.sized"], 2) << run.err;
  EXPECT_GE(computed["Tree.count"], 1) << run.err;
  EXPECT_GE(computed["Tree.tagged"], 2) << run.err;
  EXPECT_GE(computed["Tree.twice"], 1) << run.err;
  EXPECT_GE(computed["Words.ends"], 3) << run.err;
  EXPECT_NE(run.err.find("p.Words.ends: unsupported: java.util.Arrays.sort is not supported for these inputs"),
            std::string::npos)
      << run.err;
  EXPECT_GE(computed["Words.one"], 2) << run.err;
  EXPECT_GE(computed["Made.pair"], 2) << run.err;
  EXPECT_GE(computed["Made.head"], 2) << run.err;
  EXPECT_EQ(run.err.find("internal error"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/TreeQuillmarkTest.java");
  EXPECT_NE(text.find("fieldFiles.set(expected, new java.util.HashMap());"), std::string::npos) << text;
  EXPECT_NE(text.find("fieldTags.set(expected, new java.util.HashSet());"), std::string::npos) << text;
  const std::string lists = readFile(workspace + "/p/MadeQuillmarkTest.java");
  EXPECT_TRUE(RE2::PartialMatch(lists, R"re(expected = new java\.util\.ArrayList\(\);\s+expected\.add\(null\);\s+)re"
                                       R"re(expected\.add\("more"\);)re"))
      << lists;
  EXPECT_NE(run.err.find("p.Tree.sized: critical: uncaught java.lang.IllegalArgumentException: Illegal initial capacity: -1"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("p.Tree.tagged: critical: uncaught java.lang.IllegalArgumentException: Illegal initial capacity: -"),
            std::string::npos)
      << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// A loop over a word's letters whose switch hands each letter with a rule to
// a private handler: the exploration ends once the method's own branches are
// shown, and a handler's branch that only a path waiting inside the loop
// reaches (a C followed by no H) gets its test before that; the unrelated
// method keeps its tests.
TEST_F(JavaWorkspaces, PrivateHandlersOfALoopsSwitchGetTheirTests) {
  Ran run = generate("javaprivatehandlers");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javaprivatehandlers";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Spelling.code"], 7) << run.err;
  EXPECT_EQ(computed["Spelling.twice"], 3) << run.err;
  EXPECT_EQ(run.err.find("timed out"), std::string::npos) << run.err;
  const std::string text = readFile(workspace + "/p/SpellingQuillmarkTest.java");
  for (const char* shown : {R"re(word = "[^"]*C";\s+java\.lang\.String expected = "[^"]*K";)re",
                            R"re(word = "[^"]*CH[^"]*";\s+java\.lang\.String expected = "[^"]*X)re",
                            R"re(word = "[^"]*GN[^"]*";\s+java\.lang\.String expected = "[^"]*N)re",
                            R"re(word = "[^"]*SH[^"]*";\s+java\.lang\.String expected = "[^"]*X)re"}) {
    EXPECT_TRUE(RE2::PartialMatch(text, shown)) << shown << "\n" << text;
  }
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.SpellingQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Big integers: a method that branches on the sign and order of its
// arguments gets a test per answer, with the arguments written as decimal
// texts; bytes become base-58 digits through a division loop, and a signed
// value's bytes lose their sign byte. Every test holds under the JVM, and
// the unrelated method keeps its tests.
TEST_F(JavaWorkspaces, BigIntegersAreMadeFromTheirDigits) {
  Ran run = generate("javabigintegers");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javabigintegers";
  std::map<std::string, int> computed = computedTests(
      run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Amounts.rank"], 5) << run.err;
  EXPECT_GE(computed["Amounts.total"], 2) << run.err;
  EXPECT_EQ(computed["Amounts.twice"], 3) << run.err;
  EXPECT_GE(computed["Digits.encode"], 3) << run.err;
  EXPECT_GE(computed["Digits.unsigned"], 2) << run.err;
  const std::string text = readFile(workspace + "/p/AmountsQuillmarkTest.java");
  EXPECT_TRUE(RE2::PartialMatch(text, R"re(java\.math\.BigInteger a = new java\.math\.BigInteger\("-?\d+"\);)re"))
      << text;
  EXPECT_TRUE(RE2::PartialMatch(text, R"re(java\.math\.BigInteger expected = new java\.math\.BigInteger\("\d+"\);)re"))
      << text;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, (std::vector<std::string>{"p.AmountsQuillmarkTest", "p.DigitsQuillmarkTest"})) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

// Buffers of an abstract inner class with an input and an output subclass,
// both made by the method that uses them: calls and field writes on them
// follow the class each was made as, and a test per way through the loop's
// body holds under the JVM; the unrelated method keeps its tests.
TEST_F(JavaWorkspaces, BuffersOfInnerSubclassesFollowTheirOwnClass) {
  Ran run = generate("javabufferclasses");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string workspace = root + "/javabufferclasses";
  std::map<std::string, int> computed =
      computedTests(run.err, R"((?m)^p/\w+\.java: p\.(\w+)\.(\w+): computed (\d+) unit tests$)");
  EXPECT_GE(computed["Tape.digits"], 4) << run.err;
  EXPECT_EQ(computed["Tape.sign"], 3) << run.err;
  EXPECT_EQ(run.err.find("unsupported"), std::string::npos) << run.err;
  const auto [classes, expected] = generatedClasses(workspace, "p.");
  ASSERT_EQ(classes, std::vector<std::string>{"p.TapeQuillmarkTest"}) << run.err;
  ASSERT_NO_FATAL_FAILURE(runGenerated(workspace, classes, expected));
}

}  // namespace
}  // namespace quillmark
