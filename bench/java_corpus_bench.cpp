// Java corpus benchmark: runs the built quillmark program over a copy of a
// Java corpus (bench/corpus/java by default), then checks the generated JUnit
// classes the way a user runs them. Prints per method of the corpus: the
// tests generated, how many of them compile and pass, the branch coverage
// they reach (covered and all branches as JaCoCo counts them, through our
// coverage runner), the line coverage, the exploration time, the engine's
// solver queries and the time it waited for the solver (time-outs marked);
// per class the same summed; then the totals: tests generated,
// compile-and-pass rate, branch coverage, median and maximum time per class
// and method, methods at their time-out, solver queries and waiting time;
// then every test that does not compile or pass, every method below 60%
// branch coverage with the reasons the run shows, and the translation's
// problems of each file.
//
// Generation: one `quillmark --workspace <copy> --output json` run with the
// time-out per function, as a user runs the program on a project. The
// time per method is the engine's execution time of the function from the
// run's metrics, the time per class the sum over its methods. The tests of a
// method are the records the result lists for it, matched to the test
// methods by the name the JUnit writer gives them (the method's simple name
// and the record's ID).
//
// Checking: all corpus sources and all generated classes are compiled with
// one javac call (a class that does not compile is left out and the rest is
// compiled again); then each test class runs once under the coverage runner,
// which writes the line counters of its source file. A test passes when
// JUnit reports no failure for it, or when it fails with exactly the
// exception that its "// (expected = X.class)" comment names, as the
// program's own test runs judge it. Lines are mapped onto the methods whose
// declaration spans them in the source.
//
//   qm_bench_java_corpus [corpus-dir] [timeout-seconds] [report-file]
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <re2/re2.h>
#include <nlohmann/json.hpp>

#include "executil/executil.h"
#include "java_methods.h"
#include "language/java/ast/generator.h"
#include "language/java/execute/build_directory.h"
#include "language/java/execute/execute.h"
#include "language/java/testrun.h"
#include "model/ast/names.h"

using namespace quillmark;
namespace fs = std::filesystem;
namespace execute = language::java::execute;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBranchGoal = 60.0;

// A method of the corpus: its source file (relative to the workspace, as
// the program reports it) and its simple name; a constructor is named after
// its class. Overloads share one row.
struct Key {
  std::string file, name;
  auto operator<=>(const Key&) const = default;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A problem text on one line: its first line, cut after length bytes.
std::string firstLine(std::string_view text, size_t length) {
  std::string out(text.substr(0, text.find('\n')));
  if (out.size() > length) out = out.substr(0, length) + "...";
  return out;
}

struct Ran {
  int status = -1;
  std::string out, err;
  double seconds = 0;
  std::string failure;  // the run could not be made or timed out
};

Ran run(std::vector<std::string> cmd, std::chrono::seconds timeout, bool combine) {
  executil::Command command;
  command.Cmd = std::move(cmd);
  command.Capture = !combine;
  command.CombineOutput = combine;
  command.IgnoreExitError = true;
  command.Timeout = timeout;
  auto start = Clock::now();
  auto r = executil::Run(command);
  Ran ran;
  ran.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (r.value.has_value()) {
    ran.status = r.value->ExitStatus;
    ran.out = r.value->StdOut;
    ran.err = r.value->StdErr;
  }
  if (r.err != nullptr) ran.failure = firstLine(r.err->Message(), 200);
  return ran;
}

// What one method got.
struct Method {
  std::string cls;
  int first = 0, last = 0;
  bool translated = false;              // the program listed it as a function of the file
  double seconds = 0;                   // exploration time
  uint64_t queries = 0;                 // the engine's solver queries
  double solverSeconds = 0;             // the time the engine waited for the solver
  std::vector<std::string> tests;       // test method names
  std::map<std::string, int> problems;  // distinct problem lines of the log
  bool timedOut = false;
  std::string noTests;  // the program's own word on why it wrote no test
  int passed = 0;
  int branches = 0, coveredBranches = 0;
  int lines = 0, coveredLines = 0;
};

// One generated test class.
struct TestClass {
  std::string file;  // the source file, relative to the workspace
  fs::path path;     // the generated class in the checked workspace
  std::string name;  // dotted
  std::string sourceInPackage;
  std::map<std::string, std::string> expected;  // test method, expected exception (dotted)
  std::vector<std::string> methods;             // test methods in file order
  std::string compileError;                     // empty when it compiled
  bool stub = false;  // written here for a file without generated tests, for its line counters
};

// A test that does not compile or pass.
struct Failure {
  std::string testClass, test;
  Key method;
  std::string expected, got;
};

// Source files relative to the workspace, test classes left out.
std::vector<std::string> sourceFiles(const std::string& workspace) {
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(workspace)) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || !path.ends_with(".java") || path.ends_with("QuillmarkTest.java")) continue;
    out.push_back(fs::relative(entry.path(), workspace).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string dotted(std::string name) {
  // A simple name stands for a class of java.lang.
  return name.find('.') == std::string::npos ? "java.lang." + name : name;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percent(int part, int whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

// Everything printed goes to standard output and into the report.
std::string report;
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(static_cast<size_t>(std::max(n, 0)));
  std::fputs(text.c_str(), stdout);
  report += text;
}

// Reads the generation run: the functions, their tests and times from the
// JSON result, the problems per function from the log. False when the run
// gave no result.
bool readGeneration(const Ran& ran, std::map<Key, Method>& methods,
                    std::map<std::string, std::map<std::string, int>>& fileProblems) {
  auto result = nlohmann::json::parse(ran.out, nullptr, false);
  if (result.is_discarded() || !result.is_object()) return false;
  // (file, simple name) of a symbol.
  auto keyOf = [](const nlohmann::json& symbol) -> Key {
    if (!symbol.is_object()) return {};
    const auto& function = symbol.value("Function", nlohmann::json());
    const auto& file = symbol.value("File", nlohmann::json());
    if (!function.is_object() || !function.contains("Name") || !file.is_object()) return {};
    std::string name = model::ast::FunctionName(model::ast::SplitMangledName(function["Name"].get<std::string>()));
    // An enum's methods and constructors have a shadow named "@@" and the name.
    if (name.starts_with("@@")) name = name.substr(2);
    return {file.value("Path", ""), name};
  };
  if (result.value("Symbols", nlohmann::json()).is_array()) {
    for (const auto& symbol : result["Symbols"]) {
      auto it = methods.find(keyOf(symbol));
      if (it == methods.end()) continue;  // without a body
      it->second.translated = true;
      const auto& metrics = symbol.value("Metrics", nlohmann::json());
      if (metrics.is_object()) {
        it->second.seconds += metrics.value("ExecutionTime", 0.0) / 1e9;
        it->second.queries += metrics.value("SolverCalls", uint64_t{0});
        it->second.solverSeconds += metrics.value("SolverTime", 0.0) / 1e9;
      }
    }
  }
  if (result.value("Tests", nlohmann::json()).is_array()) {
    for (const auto& test : result["Tests"]) {
      Key key = keyOf(test.value("Symbol", nlohmann::json()));
      auto it = methods.find(key);
      if (it != methods.end()) it->second.tests.push_back(key.name + std::to_string(test.value("ID", 0)));
    }
  }
  // "<file>: <qualified function>: <text>" per problem of a function,
  // "<file>: <text>" per problem of the translation; the counts and the
  // progress lines are left out.
  static const RE2 functionLine(R"(^(\S+\.java): [\w$.@]*\.(?:@@)?([\w$]+): (.*)$)");
  static const RE2 fileLine(R"(^(\S+\.java): (.*)$)");
  static const RE2 progress(
      R"(^(?:computing test cases|found \d+ problems|computed \d+ unit tests|found \d+ symbols|generated unit test file .*)$)");
  // A problem's "data:" line, when it follows, says what is missing: it
  // joins the problem's first line.
  std::vector<std::string> lines;
  {
    std::istringstream log(ran.err);
    for (std::string line; std::getline(log, line);) {
      if (line.starts_with("\tdata: ") && !lines.empty()) {
        lines.back() += " (" + line.substr(7) + ")";
      } else {
        lines.push_back(line);
      }
    }
  }
  for (const std::string& line : lines) {
    std::string file, name, text;
    if (RE2::FullMatch(line, functionLine, &file, &name, &text)) {
      auto it = methods.find({file, name});
      if (it == methods.end() || RE2::FullMatch(text, progress)) continue;
      if (text.find("test generation timed out") != std::string::npos) it->second.timedOut = true;
      if (text.starts_with("no tests: ")) {
        if (it->second.noTests.empty()) it->second.noTests = firstLine(text.substr(10), 110);
        continue;
      }
      ++it->second.problems[firstLine(text, 110)];
    } else if (RE2::FullMatch(line, fileLine, &file, &text) && !RE2::FullMatch(text, progress)) {
      ++fileProblems[file][firstLine(text, 140)];
    }
  }
  return true;
}

// The test methods of a generated class and the exceptions their comments
// name.
void readTestClass(TestClass& c) {
  static const RE2 test(R"((?m)^\s*@Test(?: // \(expected = ([\w.$]+)\.class\))?\s*\n\s*public void (\w+)\()");
  static const RE2 package(R"((?m)^package ([\w.]+);)");
  const std::string text = readFile(c.path);
  re2::StringPiece input(text);
  std::string exception, method;
  while (RE2::FindAndConsume(&input, test, &exception, &method)) {
    c.methods.push_back(method);
    if (!exception.empty()) c.expected[method] = dotted(exception);
  }
  std::string pkg;
  RE2::PartialMatch(text, package, &pkg);
  c.name = (pkg.empty() ? "" : pkg + ".") + c.path.stem().string();
}

// Compiles the sources and every test class into classes with one javac
// call; a test class that javac names in an error is left out and the rest
// compiled again. Returns the failure when the corpus itself does not compile.
std::string compileAll(const execute::JavaTools& tools, const std::string& workspace,
                       const std::vector<std::string>& sources, std::vector<TestClass>& classes,
                       const std::string& classesDir, const std::string& classPath) {
  static const RE2 error(R"((?m)^(\S+\.java):\d+: error: (.*)$)");
  for (;;) {
    fs::remove_all(classesDir);
    fs::create_directories(classesDir);
    std::vector<std::string> cmd = {tools.Javac, "-g",       "-nowarn", "-encoding", "UTF-8",
                                    "-d",        classesDir, "-cp",     classPath};
    for (const std::string& s : sources) cmd.push_back(workspace + "/" + s);
    for (const TestClass& c : classes) {
      if (c.compileError.empty()) cmd.push_back(c.path.string());
    }
    Ran ran = run(cmd, std::chrono::seconds(600), true);
    if (ran.failure.empty() && ran.status == 0) return "";
    re2::StringPiece output(ran.out);
    std::string path, message;
    bool excluded = false;
    while (RE2::FindAndConsume(&output, error, &path, &message)) {
      for (TestClass& c : classes) {
        if (c.compileError.empty() && fs::path(path) == c.path) {
          c.compileError = firstLine(message, 160);
          excluded = true;
        }
      }
    }
    if (!excluded) return ran.failure.empty() ? firstLine(ran.out, 400) : ran.failure;
  }
}

// Runs one compiled test class under the coverage runner; the failing tests
// with their exception lines, and the line counters of its source file.
struct ClassRun {
  std::string failure;                        // the whole run failed
  std::map<std::string, std::string> failed;  // test method, exception line
  struct Line {
    int count = 0, covered = 0, branches = 0;
  };
  std::map<int, Line> lines;
};

ClassRun runTestClass(const execute::JavaTools& tools, const TestClass& c, const std::string& classesDir,
                      const std::vector<std::string>& libraries, const std::string& runnerJar,
                      const std::string& scratch, size_t index) {
  ClassRun out;
  std::vector<std::string> runPath = {runnerJar};
  for (const char* jar : {"org.jacoco.core.jar", "asm.jar", "asm-commons.jar", "asm-tree.jar"}) {
    runPath.push_back(std::string(execute::DebianJavaFolder) + "/" + jar);
  }
  runPath.insert(runPath.end(), libraries.begin(), libraries.end());
  const std::string reportPath = scratch + "/coverage" + std::to_string(index) + ".xml";
  std::vector<std::string> cmd = {tools.Java, "-Djava.io.tmpdir=" + scratch, "-enableassertions"};
  const auto& opens = language::java::ast::JavaReflectionOpenFlags();
  cmd.insert(cmd.end(), opens.begin(), opens.end());
  cmd.insert(cmd.end(), {"-cp", execute::JoinClassPath(runPath), "quillmark.coverage.CoverageRunner", classesDir,
                         c.sourceInPackage, reportPath, c.name});
  Ran ran = run(cmd, std::chrono::seconds(300), true);
  if (!ran.failure.empty()) {
    out.failure = ran.failure;
  } else if (ran.out.find("OK (") == std::string::npos && ran.out.find("Tests run:") == std::string::npos) {
    out.failure = "the runner ended without a JUnit summary: " + firstLine(ran.out, 200);
  }
  static const RE2 failed(R"((?m)^\d+\) ([\w$]+)\([\w.$]+\)\n([^\n]*))");
  re2::StringPiece output(ran.out);
  std::string method, exception;
  while (RE2::FindAndConsume(&output, failed, &method, &exception)) {
    if (method == "initializationError") out.failure = "initializationError: " + firstLine(exception, 200);
    out.failed[method] = exception;
  }
  static const RE2 line(R"re(<line num="(\d+)" count="(\d+)" truecount="(\d+)" falsecount="\d+" branches="(\d+)")re");
  const std::string xml = readFile(reportPath);
  re2::StringPiece counters(xml);
  int num = 0;
  ClassRun::Line l;
  while (RE2::FindAndConsume(&counters, line, &num, &l.count, &l.covered, &l.branches)) out.lines[num] = l;
  return out;
}

// Why a method got no tests, in a form that groups alike methods: its
// first problem (a time-out counts only when nothing else is known), the
// program's "no tests:" line (a private method, how its paths ended), or
// for a method the translation dropped, the refusal that names it, else the
// file's first problem; names
// in quotes and numbers are kept, so that one missing class or call is
// one reason.
std::string refusalOf(const Method& m, const std::map<std::string, int>& fileProblems) {
  if (!m.translated) {
    // A refusal that names the method is its own reason.
    if (!m.problems.empty()) {
      // A function left out with its file or class says so in a notice
      // that already reads "not translated: ...".
      std::string text = m.problems.begin()->first;
      if (text.starts_with("notice: not translated: ")) text = text.substr(24);
      return "not translated: " + firstLine(text, 120);
    }
    if (fileProblems.empty()) return "not translated";
    return "not translated: " + firstLine(fileProblems.begin()->first, 120);
  }
  for (const auto& [text, count] : m.problems) {
    if (text.find("test generation timed out") == std::string::npos) return firstLine(text, 120);
  }
  if (m.timedOut) return "time-out reached";
  if (!m.noTests.empty()) return m.noTests;
  return "no paths gave tests";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : std::string(QUILLMARK_SOURCE_DIR) + "/bench/corpus/java";
  uint64_t timeout = 30;
  if (argc > 2) {
    char* end = nullptr;
    timeout = std::strtoull(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || timeout == 0 || timeout > 3600) {
      std::fprintf(stderr, "timeout-seconds must be a whole number from 1 to 3600, not %s\n", argv[2]);
      return 2;
    }
  }
  const std::string reportFile = argc > 3 ? argv[3] : "java-corpus-bench.txt";
  const std::string quillmark = QUILLMARK_BINARY;
  const std::string runnerJar = QUILLMARK_COVERAGE_RUNNER_JAR;
  const std::string supportJar = QUILLMARK_SUPPORT_JAR;

  const auto& tools = execute::FindJavaTools();
  if (!tools.ok()) {
    std::fprintf(stderr, "java and javac are needed: %s\n", tools.err->Message().c_str());
    return 1;
  }
  std::error_code ec;
  const std::string corpusPath = fs::canonical(corpus, ec).string();
  if (ec) {
    std::fprintf(stderr, "cannot read the corpus %s: %s\n", corpus.c_str(), ec.message().c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "qm-bench-java-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string scratch = pattern;
  // The scratch folder goes on every way out.
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } removeScratch{scratch};
  const std::string workspace = scratch + "/workspace";
  fs::copy(corpusPath, workspace, fs::copy_options::recursive);
  // A read-only tree gives a read-only copy: the program writes its classes
  // beside the sources, so the copy is made the owner's to write.
  for (const auto& entry : fs::recursive_directory_iterator(workspace)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  }
  fs::permissions(workspace, fs::perms::owner_write, fs::perm_options::add);

  std::map<Key, Method> methods;
  const std::vector<std::string> sources = sourceFiles(workspace);
  std::vector<std::string> withMethods;
  for (const std::string& file : sources) {
    for (const bench::Declared& d : bench::DeclaredMethods(readFile(workspace + "/" + file))) {
      Method& m = methods[{file, d.name}];
      if (m.cls.empty()) {
        m.cls = d.cls;
        m.first = d.first;
      }
      m.last = std::max(m.last, d.last);
      if (withMethods.empty() || withMethods.back() != file) withMethods.push_back(file);
    }
  }

  // One run over the whole copy, as a user runs the program on a project.
  std::vector<std::string> cmd = {
      quillmark,     "--share-path", scratch + "/share",          "--cache-path",          scratch + "/cache",
      "--workspace", workspace,      "--test-generation-timeout", std::to_string(timeout), "--output",
      "json"};
  std::fprintf(stderr, "generating tests for %zu methods in %zu files\n", methods.size(), withMethods.size());
  Ran generation = run(cmd, std::chrono::seconds(600 + timeout * methods.size()), false);
  std::map<std::string, std::map<std::string, int>> fileProblems;
  if (!readGeneration(generation, methods, fileProblems)) {
    std::fprintf(stderr, "quillmark gave no result: %s\n%s\n", generation.failure.c_str(),
                 generation.err.substr(generation.err.size() - std::min<size_t>(generation.err.size(), 2000)).c_str());
    return 1;
  }
  std::fprintf(stderr, "generation took %.1f s\n", generation.seconds);

  std::vector<TestClass> classes;
  for (const std::string& file : withMethods) {
    // A file without generated tests gets an empty class of that name, so
    // that the coverage runner counts the lines and branches its methods miss.
    TestClass c;
    c.file = file;
    c.path = workspace + "/" +
             (fs::path(file).parent_path() / (fs::path(file).stem().string() + "QuillmarkTest.java")).string();
    std::string pkg;
    RE2::PartialMatch(readFile(workspace + "/" + file), R"((?m)^package ([\w.]+);)", &pkg);
    if (!fs::exists(c.path)) {
      c.stub = true;
      std::ofstream(c.path, std::ios::trunc)
          << (pkg.empty() ? "" : "package " + pkg + ";\n") << "public class " << c.path.stem().string()
          << " {\n  @org.junit.Test\n  public void none() {}\n}\n";
    }
    readTestClass(c);
    std::replace(pkg.begin(), pkg.end(), '.', '/');
    c.sourceInPackage = (pkg.empty() ? "" : pkg + "/") + fs::path(file).filename().string();
    classes.push_back(std::move(c));
  }

  const std::string classesDir = scratch + "/classes";
  // Our Quillmark.jar comes from the build, as the installation's folder
  // would provide it.
  ::setenv("QUILLMARK_JAVA_JAR_PATH", fs::path(supportJar).parent_path().c_str(), 1);
  const std::vector<std::string> libraries = language::java::TestLibraryClassPath();
  if (std::string failure = compileAll(tools.value, workspace, sources, classes, classesDir,
                                       execute::JoinClassPath(libraries));
      !failure.empty()) {
    std::fprintf(stderr, "the corpus does not compile: %s\n", failure.c_str());
    return 1;
  }

  // Test method name → method, per generated class.
  std::vector<Failure> failures;
  int testsRun = 0, testsPassed = 0;
  for (size_t i = 0; i < classes.size(); ++i) {
    const TestClass& c = classes[i];
    std::map<std::string, Key> ofTest;
    for (const auto& [key, m] : methods) {
      if (key.file != c.file) continue;
      for (const std::string& t : m.tests) ofTest[t] = key;
    }
    ClassRun ran;
    if (c.compileError.empty()) {
      ran = runTestClass(tools.value, c, classesDir, libraries, runnerJar, scratch, i);
      std::fprintf(stderr, "ran %s: %zu failing\n", c.name.c_str(), ran.failed.size());
    }
    for (const std::string& test : c.stub ? std::vector<std::string>{} : c.methods) {
      ++testsRun;
      auto key = ofTest.find(test);
      Failure f{c.name, test, key != ofTest.end() ? key->second : Key{c.file, "?"}, "", ""};
      auto expected = c.expected.find(test);
      f.expected = expected != c.expected.end() ? expected->second : "";
      auto failed = ran.failed.find(test);
      std::string thrown = failed != ran.failed.end() ? failed->second.substr(0, failed->second.find(':')) : "";
      // The JVM names a nested class by its binary name (Outer$Inner), the
      // comment by its source name (Outer.Inner).
      std::replace(thrown.begin(), thrown.end(), '$', '.');
      if (!c.compileError.empty()) {
        f.got = "does not compile: " + c.compileError;
      } else if (!ran.failure.empty()) {
        f.got = ran.failure;
      } else if (thrown != f.expected) {
        f.got = failed != ran.failed.end() ? firstLine(failed->second, 160) : "passed without an exception";
      } else {
        ++testsPassed;
        if (key != ofTest.end()) ++methods[key->second].passed;
        continue;
      }
      failures.push_back(f);
    }
    for (auto& [key, m] : methods) {
      if (key.file != c.file) continue;
      for (int n = m.first; n <= m.last; ++n) {
        auto at = ran.lines.find(n);
        if (at == ran.lines.end()) continue;
        ++m.lines;
        m.coveredLines += at->second.count > 0 || at->second.covered > 0 ? 1 : 0;
        m.branches += at->second.branches;
        m.coveredBranches += at->second.covered;
      }
    }
  }

  // One row per method, then one per class: the class's time is the sum of
  // its methods' exploration times.
  struct Totals {
    int methods = 0, withTests = 0, refused = 0, tests = 0, compiled = 0, passed = 0, branches = 0, coveredBranches = 0,
        lines = 0, coveredLines = 0, atTimeout = 0;
    uint64_t queries = 0;
    double seconds = 0, solverSeconds = 0;
    std::map<std::string, int> reasons;  // why its methods were refused
  };
  std::map<std::string, bool> classCompiles;  // source file → its generated class compiles
  for (const TestClass& c : classes) classCompiles[c.file] = c.compileError.empty();
  std::map<std::string, Totals> perFile;
  print("%-36s %-14s %5s %6s %5s %9s %7s %6s %8s %7s %8s\n", "file", "method", "tests", "passed", "pass", "branches",
        "branch", "line", "time s", "queries", "solver s");
  int withBranches = 0, atGoal = 0, allPassing = 0, withTests = 0, translated = 0, atTimeout = 0;
  // Private methods get no tests of their own (a test cannot call them);
  // they count as run when their callers' tests execute one of their lines.
  int privateMethods = 0, privateRun = 0;
  double branchSum = 0;
  std::vector<double> methodSeconds;
  Totals all;
  auto branchPercent = [](int covered, int total) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", percent(covered, total));
    return total > 0 ? std::string(text) : std::string("-");
  };
  for (const auto& [key, m] : methods) {
    const std::string file = key.file.starts_with("src/") ? key.file.substr(4) : key.file;
    const int n = static_cast<int>(m.tests.size());
    const std::string branchText = std::to_string(m.coveredBranches) + "/" + std::to_string(m.branches);
    const bool timedOut = m.timedOut || m.seconds >= static_cast<double>(timeout);
    print("%-36s %-14s %5d %6d %4.0f%% %9s %7s %5.0f%% %8.3f %7llu %8.3f%s\n", file.c_str(), key.name.c_str(), n,
          m.passed, percent(m.passed, n), m.branches > 0 ? branchText.c_str() : "-",
          branchPercent(m.coveredBranches, m.branches).c_str(), percent(m.coveredLines, m.lines), m.seconds,
          static_cast<unsigned long long>(m.queries), m.solverSeconds, timedOut ? " time-out" : "");
    const std::string refusal = n > 0 ? "" : refusalOf(m, fileProblems[key.file]);
    for (Totals* t : {&perFile[file], &all}) {
      ++t->methods;
      t->withTests += n > 0 ? 1 : 0;
      t->tests += n;
      t->compiled += classCompiles[key.file] ? n : 0;
      t->passed += m.passed;
      t->branches += m.branches;
      t->coveredBranches += m.coveredBranches;
      t->lines += m.lines;
      t->coveredLines += m.coveredLines;
      t->seconds += m.seconds;
      if (!refusal.empty()) {
        ++t->refused;
        ++t->reasons[refusal];
      }
      t->queries += m.queries;
      t->solverSeconds += m.solverSeconds;
      t->atTimeout += timedOut ? 1 : 0;
    }
    withTests += n > 0 ? 1 : 0;
    if (m.noTests == "private: reached through its callers") {
      ++privateMethods;
      privateRun += m.coveredLines > 0 ? 1 : 0;
    }
    allPassing += n > 0 && m.passed == n ? 1 : 0;
    translated += m.translated ? 1 : 0;
    if (m.branches > 0) {
      ++withBranches;
      branchSum += percent(m.coveredBranches, m.branches);
      atGoal += percent(m.coveredBranches, m.branches) >= kBranchGoal ? 1 : 0;
    }
    if (m.translated) methodSeconds.push_back(m.seconds);
    atTimeout += timedOut ? 1 : 0;
  }
  // Per class: its methods, those with tests and those refused, its tests,
  // how many compile, pass and fail, its coverage, exploration time,
  // methods at their time-out and what the solver cost.
  print("\n%-36s %7s %6s %7s %5s %7s %6s %4s %9s %7s %5s %8s %8s %7s %8s\n", "class", "methods", "tested", "refused",
        "tests", "compile", "passed", "fail", "branches", "branch", "line", "time s", "time-out", "queries", "solver s");
  std::vector<double> perClass;
  for (const auto& [file, t] : perFile) {
    const std::string branchText = std::to_string(t.coveredBranches) + "/" + std::to_string(t.branches);
    print("%-36s %7d %6d %7d %5d %7d %6d %4d %9s %7s %4.0f%% %8.3f %8d %7llu %8.3f\n", file.c_str(), t.methods,
          t.withTests, t.refused, t.tests, t.compiled, t.passed, t.tests - t.passed, branchText.c_str(),
          branchPercent(t.coveredBranches, t.branches).c_str(), percent(t.coveredLines, t.lines), t.seconds,
          t.atTimeout, static_cast<unsigned long long>(t.queries), t.solverSeconds);
    perClass.push_back(t.seconds);
  }
  print("\nmethods refused, by class and reason:\n");
  for (const auto& [file, t] : perFile) {
    for (const auto& [reason, count] : t.reasons) print("  %s: %d x %s\n", file.c_str(), count, reason.c_str());
  }
  size_t generatedClasses = 0, compiling = 0;
  for (const TestClass& c : classes) {
    generatedClasses += c.stub ? 0 : 1;
    compiling += !c.stub && c.compileError.empty() ? 1 : 0;
  }
  cpu_set_t usable;
  CPU_ZERO(&usable);
  const int cores = ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 0;

  print(
      "\nmethods %d (%d translated, %d with tests) in %zu classes; time-out %llu s per function; %d cores usable "
      "of %ld\n",
      all.methods, translated, withTests, perFile.size(), static_cast<unsigned long long>(timeout), cores,
      ::sysconf(_SC_NPROCESSORS_ONLN));
  print("methods with tests: %d of %d (%.1f%%); refused: %d\n", all.withTests, all.methods,
        percent(all.withTests, all.methods), all.refused);
  print("methods a test can call (all but the %d private ones): %d with tests of %d (%.1f%%); private methods the "
        "tests run: %d of %d\n",
        privateMethods, all.withTests, all.methods - privateMethods, percent(all.withTests, all.methods - privateMethods),
        privateRun, privateMethods);
  print("tests generated: %d in %zu test classes, %zu of them compile\n", all.tests, generatedClasses, compiling);
  print("compile and pass: %d of %d tests (%.1f%%); methods whose tests all pass: %d of %d\n", testsPassed, testsRun,
        percent(testsPassed, testsRun), allPassing, withTests);
  print(
      "branch coverage: %d of %d branches (%.1f%%); mean per method with branches %.1f%%; at or above %.0f%%: "
      "%d of %d methods\n",
      all.coveredBranches, all.branches, percent(all.coveredBranches, all.branches),
      withBranches == 0 ? 0.0 : branchSum / withBranches, kBranchGoal, atGoal, withBranches);
  print("line coverage: %d of %d lines (%.1f%%)\n", all.coveredLines, all.lines, percent(all.coveredLines, all.lines));
  print(
      "time per class: median %.2f s, maximum %.2f s; per method: median %.3f s, maximum %.3f s, %d at the "
      "time-out; the run's wall time %.1f s\n",
      median(perClass), perClass.empty() ? 0.0 : *std::max_element(perClass.begin(), perClass.end()),
      median(methodSeconds),
      methodSeconds.empty() ? 0.0 : *std::max_element(methodSeconds.begin(), methodSeconds.end()), atTimeout,
      generation.seconds);
  print("solver: %llu queries, waiting for the solver %.2f s of %.2f s of exploration (%.0f%%)\n",
        static_cast<unsigned long long>(all.queries), all.solverSeconds, all.seconds,
        all.seconds > 0 ? 100.0 * all.solverSeconds / all.seconds : 0.0);
  std::vector<std::pair<int, std::string>> frequent;
  for (const auto& [reason, count] : all.reasons) frequent.emplace_back(-count, reason);
  std::sort(frequent.begin(), frequent.end());
  print("\nthe ten most frequent reasons for refused methods (of %d refused):\n", all.refused);
  for (size_t i = 0; i < frequent.size() && i < 10; ++i) {
    print("  %4d  %s\n", -frequent[i].first, frequent[i].second.c_str());
  }

  print("\ntests that do not compile or pass: %zu\n", failures.size());
  for (const Failure& f : failures) {
    print("  %s.%s (%s): expects %s, got %s\n", f.testClass.c_str(), f.test.c_str(), f.method.name.c_str(),
          f.expected.empty() ? "a pass" : f.expected.c_str(), f.got.c_str());
  }

  print("\nmethods below %.0f%% branch coverage, and methods without tests:\n", kBranchGoal);
  for (const auto& [key, m] : methods) {
    const bool low = m.branches > 0 && percent(m.coveredBranches, m.branches) < kBranchGoal;
    if (!low && !m.tests.empty()) continue;
    std::vector<std::string> reasons;
    if (!m.translated) reasons.push_back("not translated (see the file's problems)");
    if (m.timedOut || m.seconds >= static_cast<double>(timeout)) reasons.push_back("time-out reached");
    if (m.tests.empty()) reasons.push_back("no tests");
    for (const auto& [text, count] : m.problems) {
      if (text.find("test generation timed out") != std::string::npos) continue;
      reasons.push_back(text + (count > 1 ? " (" + std::to_string(count) + "x)" : ""));
    }
    if (reasons.empty()) reasons.push_back("branches not reached");
    std::string branchText = m.branches > 0 ? std::to_string(m.coveredBranches) + "/" + std::to_string(m.branches)
                                            : "no branches";
    print("  %s %s (%s):", key.file.c_str(), key.name.c_str(), branchText.c_str());
    for (size_t i = 0; i < reasons.size(); ++i) print("%s%s", i == 0 ? " " : "; ", reasons[i].c_str());
    print("\n");
  }

  print("\nthe translation's problems, by file:\n");
  for (const auto& [file, problems] : fileProblems) {
    for (const auto& [text, count] : problems) {
      print("  %s: %s%s\n", file.c_str(), text.c_str(), count > 1 ? (" (" + std::to_string(count) + "x)").c_str() : "");
    }
  }

  std::ofstream out(reportFile, std::ios::trunc);
  out << report;
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write the report to %s\n", reportFile.c_str());
    return 1;
  }
  std::fprintf(stderr, "report written to %s\n", reportFile.c_str());
  return 0;
}
