/*
 * Checks the coverage code on two levels. Table tests feed hand-written reports to the parser and
 * a small statement tree to the range mapping. The remaining tests compile Java fixtures with
 * javac, run them in a JVM and examine JUnit's output, in one case together with the report that
 * the runner wrote. These need a JDK and the jars under /usr/share/java, and their fixtures fail
 * on purpose, so a nonzero exit status is tolerated.
 */
#include "language/java/coverage/coverage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "executil/executil.h"
#include "language/temp_dir_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::coverage {
namespace {

using language::testing::ReadAll;
using language::testing::TempDir;

// Wraps the line elements in the smallest report the parser reads fully: one package with one
// file.
std::string report(const std::string& lines) {
  return "<?xml version=\"1.0\"?><coverage><project><package name=\"p\"><file name=\"A.java\">" + lines +
         "</file></package></project></coverage>";
}

TEST(CoveredLines, Table) {
  struct Case {
    std::string name;
    std::string xml;
    std::set<int64_t> lines;
    bool fails;
  } cases[] = {
      {"counts",
       report(R"(<line num="3" count="2"/><line num="4" count="0" truecount="0" falsecount="0"/>)"),
       {3},
       false},
      {"a branch counted only as false",
       report(R"(<line num="7" count="0" truecount="0" falsecount="1"/>)"),
       {7},
       false},
      {"a branch counted only as true", report(R"(<line num="8" truecount="1" type="cond"/>)"), {8}, false},
      {"no lines", report(""), {}, false},
      {"not XML", "<coverage", {}, true},
      {"another document", "<report/>", {}, true},
      {"a count that is no number", report(R"(<line num="3" count="-1"/>)"), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = parseCoveredLinesFromCloverXML(c.xml);
    // The expected set means nothing for a failing case, so the comparison is skipped.
    if (c.fails) {
      EXPECT_NE(lines.err, nullptr);
      continue;
    }
    ASSERT_EQ(lines.err, nullptr) << base::ErrorText(lines.err);
    EXPECT_EQ(lines.value, c.lines);
  }
}

// The mapping decides coverage by line numbers alone; the fixed columns 1 and 20 merely complete
// the positions.
location::Range lines(int64_t from, int64_t to) { return {{from, 1}, {to, 20}}; }

std::shared_ptr<location::Statement> statement(location::Range r,
                                               std::vector<std::shared_ptr<location::Statement>> children = {}) {
  auto s = std::make_shared<location::Statement>();
  s->Location = r;
  // Without children the optional stays unset, which makes the statement a leaf for the mapping.
  if (!children.empty()) s->Statements = std::move(children);
  return s;
}

TEST(CoveredRanges, MapsLinesOntoStatements) {
  // lines 2-9: { line 3; if (lines 4-7) { line 5 } else { line 7 }; line 8 }
  auto function = std::make_shared<location::Function>();
  // The function starts one line above its block, so the first case can tell the function's range
  // 1-9 from the block's 2-9.
  function->Location = lines(1, 9);
  function->Block = statement(
      lines(2, 9), {statement(lines(3, 3)),
                    statement(lines(4, 7), {statement(lines(4, 4)), statement(lines(5, 5)), statement(lines(7, 7))}),
                    statement(lines(8, 8))});
  struct Case {
    std::string name;
    std::set<int64_t> covered;
    std::vector<location::Range> ranges;
  } cases[] = {
      {"every statement ran: the function's range", {3, 4, 5, 7, 8}, {lines(1, 9)}},
      {"the first statement only", {3}, {lines(3, 3)}},
      {"one branch of the if", {3, 4, 5, 8}, {lines(3, 3), lines(4, 4), lines(5, 5), lines(8, 8)}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ranges = handleCloverLines(c.covered, function);
    ASSERT_EQ(ranges.err, nullptr) << base::ErrorText(ranges.err);
    EXPECT_EQ(ranges.value.size(), c.ranges.size());
    // The size check above is not fatal, so the loop stops at the shorter list to stay within
    // both.
    for (size_t i = 0; i < std::min(ranges.value.size(), c.ranges.size()); i++) {
      EXPECT_EQ(ranges.value[i].Compare(c.ranges[i]), 0) << i;
    }
  }
  EXPECT_TRUE(model::errors::ContainsError(handleCloverLines({3}, nullptr).err, model::errors::ErrUndefinedSymbol));
}

// The built runner on a compiled fixture, with Debian's jars: JUnit's own
// output and exit status, and the report of the project file.
TEST(CoverageRunner, RunsJUnitAndWritesTheLinesOfTheSourceFile) {
  TempDir dir;
  const std::string classes = dir.path() + "/classes";
  // The macro has to expand to a string literal, because it is joined with the adjacent literal at
  // compile time.
  const std::string fixture = QUILLMARK_COVERAGE_TESTDATA "/calc/com/example/";
  executil::Command javac;
  // The -g option puts debugging information into the class files, including the line numbers on
  // which line coverage depends.
  javac.Cmd = {"javac",
               "-g",
               "-encoding",
               "UTF-8",
               "-cp",
               "/usr/share/java/junit4.jar",
               "-d",
               classes,
               fixture + "Calc.java",
               fixture + "CalcQuillmarkTest.java"};
  javac.CombineOutput = true;
  auto compiled = executil::Run(javac);
  ASSERT_EQ(compiled.err, nullptr) << base::ErrorText(compiled.err);

  const std::string jars = "/usr/share/java/";
  // The folder of compiled classes is not on this class path; the runner gets it as its first
  // argument.
  const std::string classPath = std::string(QUILLMARK_COVERAGE_JAR) + ":" + jars + "org.jacoco.core.jar:" + jars +
                                "asm.jar:" + jars + "asm-commons.jar:" + jars + "asm-tree.jar:" + jars +
                                "junit4.jar:" + jars + "hamcrest-core.jar";
  const std::string xml = dir.path() + "/coverage.xml";
  // Passes the runner the classes folder, the source file to report on, the report's path and the
  // test class, in that order.
  auto run = [&](const std::string& testClass) {
    executil::Command java;
    java.Cmd = {"java", "-cp",    classPath, "quillmark.coverage.CoverageRunner", classes, "com/example/Calc.java",
                xml,    testClass};
    java.CombineOutput = true;
    // A failing JUnit test ends the process with status 1. Ignoring that keeps err null, so the
    // status and output can be checked below.
    java.IgnoreExitError = true;
    java.Timeout = std::chrono::seconds(120);
    return executil::Run(java);
  };

  auto ran = run("com.example.CalcQuillmarkTest");
  ASSERT_EQ(ran.err, nullptr) << base::ErrorText(ran.err);
  ASSERT_TRUE(ran.value.has_value());
  // One of the fixture's two tests fails by design, and the runner must pass this on as its exit
  // status.
  EXPECT_EQ(ran.value->ExitStatus, 1);
  const std::string& output = ran.value->StdOut;
  EXPECT_NE(output.find("JUnit version 4."), std::string::npos) << output;
  EXPECT_NE(output.find("1) twice(com.example.CalcQuillmarkTest)\njava.lang.AssertionError: expected:<5> but was:<4>"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("Tests run: 2,  Failures: 1"), std::string::npos) << output;

  // The report has to be complete even though a test failed.
  auto covered = parseCoveredLinesFromCloverXML(ReadAll(xml));
  ASSERT_EQ(covered.err, nullptr) << base::ErrorText(covered.err);
  // abs ran with a negative number (lines 5 and 6, not 8), twice ran (line
  // 12); the implicit constructor (line 3) never ran.
  EXPECT_EQ(covered.value, (std::set<int64_t>{5, 6, 12}));
  // Looks at the raw text, since the parsed set no longer shows the counters or the number of
  // branches. Here one of two branches was taken.
  EXPECT_NE(ReadAll(xml).find(R"(<line num="5" count="2" truecount="1" falsecount="1" branches="2" type="cond"/>)"),
            std::string::npos)
      << ReadAll(xml);

  // A class that does not exist ends as JUnit's command line reports it.
  std::filesystem::remove(xml);
  auto missing = run("com.example.Missing");
  ASSERT_EQ(missing.err, nullptr) << base::ErrorText(missing.err);
  ASSERT_TRUE(missing.value.has_value());
  EXPECT_EQ(missing.value->ExitStatus, 1);
  EXPECT_NE(missing.value->StdOut.find("initializationError(org.junit.runner.JUnitCommandLineParseResult)"),
            std::string::npos)
      << missing.value->StdOut;
  // Even when no test could be loaded, a well-formed report is expected, with no covered line in
  // it.
  auto none = parseCoveredLinesFromCloverXML(ReadAll(xml));
  ASSERT_EQ(none.err, nullptr) << base::ErrorText(none.err);
  EXPECT_TRUE(none.value.empty());
}

// Quillmark.jar in the JVM: a broken assumption skips the test, a broken
// assertion fails it.
TEST(QuillmarkJar, AssumeSkipsAndAssertTrueFails) {
  TempDir dir;
  const std::string jars = "/usr/share/java/";
  const std::string classPath = std::string(QUILLMARK_SUPPORT_JAR) + ":" + jars + "junit4.jar:" + jars +
                                "hamcrest-core.jar";
  executil::Command javac;
  // The support jar is needed for compiling as well as for running, so both steps share classPath;
  // the run puts the folder of the compiled test in front.
  javac.Cmd = {"javac", "-cp",      classPath,
               "-d",    dir.path(), QUILLMARK_COVERAGE_TESTDATA "/support/com/example/SupportTest.java"};
  javac.CombineOutput = true;
  auto compiled = executil::Run(javac);
  ASSERT_EQ(compiled.err, nullptr) << base::ErrorText(compiled.err);

  executil::Command java;
  // Starts JUnit's own main class, without the coverage runner.
  java.Cmd = {"java", "-cp", dir.path() + ":" + classPath, "org.junit.runner.JUnitCore", "com.example.SupportTest"};
  java.CombineOutput = true;
  // The broken assertion makes JUnit exit with a failure, which is expected here.
  java.IgnoreExitError = true;
  java.Timeout = std::chrono::seconds(120);
  auto ran = executil::Run(java);
  ASSERT_EQ(ran.err, nullptr) << base::ErrorText(ran.err);
  ASSERT_TRUE(ran.value.has_value());
  const std::string& output = ran.value->StdOut;
  EXPECT_NE(output.find("asserted(com.example.SupportTest)\njava.lang.AssertionError"), std::string::npos) << output;
  // Standard output and errors are combined, so this text must appear in neither.
  EXPECT_EQ(output.find("not reached"), std::string::npos) << output;
  // JUnit 4 counts a test with a broken assumption as run but not as failed, hence three runs with
  // the assertion as the single failure.
  EXPECT_NE(output.find("Tests run: 3,  Failures: 1"), std::string::npos) << output;
}

}  // namespace
}  // namespace quillmark::language::java::coverage
