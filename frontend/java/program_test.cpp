// Runs the built FrontendJava.jar with the machine's java over the fixture
// trees in testdata/: command lines, source-root search, JSON lines and the
// problem lines on standard error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "executil/executil.h"

namespace quillmark::frontend_java {
namespace {

struct JarRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The jar in the folder named by QUILLMARK_JAVA_JAR_PATH, which defaults to
// the one this build made.
std::string JarPath() {
  ::setenv("QUILLMARK_JAVA_JAR_PATH", QUILLMARK_JAVA_JAR_DIR, 0);
  return std::string(std::getenv("QUILLMARK_JAVA_JAR_PATH")) + "/FrontendJava.jar";
}

JarRun RunJar(const std::vector<std::string>& args, const std::string& directory = "") {
  executil::Command command;
  // The runtime options the front end uses, which also start it faster.
  command.Cmd = {"java", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1", "-jar", JarPath()};
  command.Cmd.insert(command.Cmd.end(), args.begin(), args.end());
  command.Directory = directory;
  command.Capture = true;
  command.IgnoreExitError = true;
  command.Env = {{"LC_ALL", "C.UTF-8"}};
  command.Timeout = std::chrono::minutes(5);
  auto result = executil::Run(command);
  if (!result.ok() || !result.value.has_value()) {
    ADD_FAILURE() << "java did not run: " << base::ErrorText(result.err);
    return {};
  }
  return {result.value->ExitStatus, result.value->StdOut, result.value->StdErr};
}

const char* const kHelp =
    "QuillmarkFrontendJava\n"
    "\n"
    "Usages:\n"
    "  QuillmarkFrontendJava -h\n"
    "  QuillmarkFrontendJava [-v JAVA_VERSION] [-e CHARSET] [-m BYTES] [-j] [-s] -p PROJECT_DIR\n"
    "\n"
    "Java Version:\n"
    "  CURRENT        The latest Java version available\n"
    "  POPULAR        The most used Java version\n"
    "  BLEEDING_EDGE  The newest supported Java features\n"
    "  RAW            Without post-processing or validation\n"
    "  JAVA_1_0\n  JAVA_1_1\n  JAVA_1_2\n  JAVA_1_3\n  JAVA_1_4\n  JAVA_5\n  JAVA_6\n  JAVA_7\n"
    "  JAVA_8\n  JAVA_9\n  JAVA_10\n  JAVA_11\n  JAVA_12\n"
    "\n"
    "Options:\n"
    "  -h             Show this help\n"
    "  -j             Disable AST output in JSON (Default: on)\n"
    "  -s             Output overall stats about ASTs (Default: off)\n"
    "  -f             Output per-file stats about AST (Default: off)\n"
    "  -v <JAVA_VER>  Use Java version JAVA_VER (Default: JAVA_8)\n"
    "  -e <CHARSET>   Read source files in CHARSET (Default: UTF-8)\n"
    "  -m <BYTES>     Skip Java files larger than BYTES (Default: no limit)\n"
    "\n"
    "Arguments:\n"
    "  -p <DIR>       Analyze a project in DIR\n"
    "\n"
    "Notes:\n"
    "  The AST will be printed to stdout\n"
    "  The stats will be printed to stderr\n"
    "  Error, status and help messages will be printed to stderr\n"
    "  Return code shall be 0 for success and 1 for failure\n";

std::string ErrorExit(const std::string& message) { return "Error: " + message + "\n\n" + kHelp; }

TEST(FrontendJavaProgram, CommandLines) {
  const std::string dir = "testdata/siblings";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"-h"}, 0, kHelp},
      {{"-p", dir, "-h"}, 1, ErrorExit("Unrecognized parameter `-h`")},
      {{"-h", "-p", dir}, 1, ErrorExit("Unrecognized parameter `-h`")},
      {{"-p", dir, "-p", dir}, 1, ErrorExit("-p must only be passed once")},
      {{"-p"}, 1, ErrorExit("-p expects an argument")},
      {{"-p", dir, "-v"}, 1, ErrorExit("-v expects an argument")},
      {{"-v", "CURRENT", "-p", dir},
       1,
       ErrorExit("No enum constant com.github.javaparser.ParserConfiguration.LanguageLevel.CURRENT")},
      // Levels the parser library lacks are unknown levels too.
      {{"-v", "JAVA_17", "-p", dir},
       1,
       ErrorExit("No enum constant com.github.javaparser.ParserConfiguration.LanguageLevel.JAVA_17")},
      {{"-e", "no-such-charset", "-p", dir}, 1, ErrorExit("Unknown charset `no-such-charset`")},
      {{"-m", "many", "-p", dir}, 1, ErrorExit("Invalid size `many`")},
      {{"-j", "-s"}, 1, ErrorExit("expected -p")},
      {{}, 1, ErrorExit("expected -p")},
      {{"-p", "testdata/missing"}, 1, ErrorExit("Project directory testdata/missing does not exist.")},
      {{"-p", "testdata/empty/README.txt"},
       1,
       ErrorExit("Project directory testdata/empty/README.txt does not exist.")},
      {{"-p", "testdata/empty"}, 1, "Project root: testdata/empty\nNo source directories found.\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE("arguments:" + line);
    JarRun run = RunJar(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The "filename" of every output line, which must each be one JSON object
// with exactly the keys "filename" and "contents", in this order.
std::vector<std::string> FileNames(const std::string& out) {
  std::vector<std::string> names;
  for (const std::string& line : Lines(out)) {
    auto object = nlohmann::ordered_json::parse(line);
    EXPECT_TRUE(object.is_object());
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"filename", "contents"}));
    names.push_back(object["filename"].get<std::string>());
  }
  return names;
}

// Walk order within a folder is the file system's, so lines are compared as
// sets; the project line comes first and the roots in path order.
TEST(FrontendJavaProgram, SourceRoots) {
  struct Case {
    std::string tree;
    std::vector<std::string> err;
    std::vector<std::string> files;
  };
  const std::string nested = "testdata/nested/src/main/java/com/example";
  const Case cases[] = {
      {"nested",
       {"Project root: testdata/nested", "  Source directory: " + nested, "    Analyzed " + nested + "/Greeter.java",
        "    Analyzed " + nested + "/util/Strings.java"},
       {nested + "/Greeter.java", nested + "/util/Strings.java"}},
      {"siblings",
       {"Project root: testdata/siblings", "  Source directory: testdata/siblings/a/x",
        "    Analyzed testdata/siblings/a/x/X.java", "  Source directory: testdata/siblings/a/y",
        "    Analyzed testdata/siblings/a/y/Y.java"},
       {"testdata/siblings/a/x/X.java", "testdata/siblings/a/y/Y.java"}},
      {"hidden",
       {"Project root: testdata/hidden", "  Source directory: testdata/hidden/visible",
        "    Analyzed testdata/hidden/visible/Visible.java"},
       {"testdata/hidden/visible/Visible.java"}},
      // No package can be named after my-sources or 2023: their files are
      // named as skipped, not parsed.
      {"skipped",
       {"Project root: testdata/skipped", "  Source directory: testdata/skipped/app",
        "    Analyzed testdata/skipped/app/App.java",
        "    Skipped testdata/skipped/app/2023/Old.java (folder \"2023\" is no Java identifier)",
        "  Source directory: testdata/skipped/my-sources",
        "    Skipped testdata/skipped/my-sources/Lost.java (folder \"my-sources\" is no Java identifier)"},
       {"testdata/skipped/app/App.java"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    JarRun run = RunJar({"-p", "testdata/" + c.tree});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> err = Lines(run.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.front(), c.err.front());
    EXPECT_EQ(Sorted(err), Sorted(c.err));
    std::vector<std::string> roots;
    for (const std::string& line : err) {
      if (line.rfind("  Source directory: ", 0) == 0) roots.push_back(line);
    }
    EXPECT_EQ(roots, Sorted(roots));
    EXPECT_EQ(Sorted(FileNames(run.out)), c.files);
  }
}

// A FIFO and a link to a device named like a source would block or flood the
// reading; a file over the size bound is left out too. Each is named as
// skipped, and the good file beside them is parsed.
TEST(FrontendJavaProgram, SpecialAndLargeFilesAreSkipped) {
  std::string root = (std::filesystem::temp_directory_path() / "qm-frontend-XXXXXX").string();
  ASSERT_NE(::mkdtemp(root.data()), nullptr);
  const std::string dir = root + "/p";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/Good.java") << "package p;\nclass Good {}\n";
  std::ofstream(dir + "/Large.java") << "package p;\nclass Large {}\n// " << std::string(100, 'x') << "\n";
  ASSERT_EQ(::mkfifo((dir + "/Pipe.java").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir + "/Zero.java");
  JarRun run = RunJar({"-m", "64", "-p", root});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileNames(run.out), std::vector<std::string>{dir + "/Good.java"});
  for (const std::string& line : {"    Skipped " + dir + "/Pipe.java (not a regular file)",
                                  "    Skipped " + dir + "/Zero.java (not a regular file)",
                                  "    Skipped " + dir + "/Large.java (larger than 64 bytes)"}) {
    EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << line << "\n" << run.err;
  }
  std::filesystem::remove_all(root);
}

TEST(FrontendJavaProgram, NamesFollowTheProjectPath) {
  const std::string project = std::string(QUILLMARK_SOURCE_DIR) + "/frontend/java/testdata/hidden";
  JarRun run = RunJar({"-p", project});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(FileNames(run.out), std::vector<std::string>{project + "/visible/Visible.java"});

  // The project folder itself is searched even though "." starts with a dot.
  run = RunJar({"-p", "."}, "testdata/hidden");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileNames(run.out), std::vector<std::string>{"./visible/Visible.java"});
}

TEST(FrontendJavaProgram, ProblemsOfFilesThatDoNotParse) {
  JarRun run = RunJar({"-p", "testdata/broken"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(FileNames(run.out), std::vector<std::string>{"testdata/broken/broken/Good.java"});
  // Each "Error parsing" line is followed by the problems of that file.
  const std::string err = run.err;
  size_t parse = err.find(
      "    Error parsing testdata/broken/broken/Parse.java\n"
      "  Problem: (line 4,col 24) Parse error. Found \";\", expected one of ");
  EXPECT_NE(parse, std::string::npos) << err;
  size_t lexical = err.find(
      "    Error parsing testdata/broken/broken/Lexical.java\n"
      "  Problem: Lexical error at line 4, column 13.  Encountered: ");
  EXPECT_NE(lexical, std::string::npos) << err;
  EXPECT_NE(err.find("    Analyzed testdata/broken/broken/Good.java\n"), std::string::npos) << err;
}

// Comments outside any declaration cost time in proportion to their number:
// 100,000 comment lines before the package clause took minutes when each was
// attributed to a node.
TEST(FrontendJavaProgram, ManyCommentLinesParseInSeconds) {
  std::string folder = (std::filesystem::temp_directory_path() / "qm-java-comments-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  std::filesystem::create_directories(folder + "/p");
  {
    std::ofstream source(folder + "/p/C.java");
    for (int i = 0; i < 100'000; ++i) source << "// comment line " << i << "\n";
    source << "package p;\npublic class C { public static int f(int a) { return a; } }\n";
  }
  const auto start = std::chrono::steady_clock::now();
  JarRun run = RunJar({"-p", folder});
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileNames(run.out), std::vector<std::string>{folder + "/p/C.java"});
  // A few seconds alone; the bound leaves room for a loaded machine.
  EXPECT_LT(seconds.count(), 60) << "parsing took " << seconds.count() << " s";
}

TEST(FrontendJavaProgram, Statistics) {
  JarRun run = RunJar({"-j", "-s", "-p", "testdata/siblings"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  const std::string stats =
      "Stats:\n"
      "  ClassOrInterfaceDeclaration: 2\n"
      "  CompilationUnit: 2\n"
      "  Name: 2\n"
      "  PackageDeclaration: 2\n"
      "  SimpleName: 2\n"
      "Imports:\n"
      "  <NONE>\n";
  ASSERT_GE(run.err.size(), stats.size());
  EXPECT_EQ(run.err.substr(run.err.size() - stats.size()), stats) << run.err;

  run = RunJar({"-j", "-f", "-p", "testdata/hidden"});
  EXPECT_NE(run.err.find("    Analyzed testdata/hidden/visible/Visible.java\n"
                         "      Stats:\n"
                         "        ClassOrInterfaceDeclaration: 1\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("      Imports:\n        <NONE>\n"), std::string::npos) << run.err;
}

nlohmann::ordered_json ParseOne(const std::vector<std::string>& args) {
  JarRun run = RunJar(args);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = Lines(run.out);
  EXPECT_EQ(lines.size(), 1u) << run.err;
  EXPECT_EQ(run.out.back(), '\n');
  return lines.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(lines[0]);
}

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(FrontendJavaProgram, JsonOfNodes) {
  nlohmann::ordered_json unit = ParseOne({"-p", "testdata/shapes"})["contents"];
  EXPECT_EQ(unit["!"], "com.github.javaparser.ast.CompilationUnit");
  EXPECT_EQ(unit["range"],
            nlohmann::ordered_json::parse(R"({"beginLine":1,"beginColumn":1,"endLine":15,"endColumn":2})"));
  EXPECT_FALSE(unit.contains("module"));  // absent properties are left out

  // Truth values are literals.
  const auto& imports = unit["imports"];
  ASSERT_EQ(imports.size(), 2u);
  EXPECT_EQ(imports[0]["isStatic"], true);
  EXPECT_EQ(imports[0]["isAsterisk"], false);
  EXPECT_EQ(imports[1]["isAsterisk"], true);

  const auto& shapes = unit["types"][0];
  EXPECT_EQ(shapes["!"], "com.github.javaparser.ast.body.ClassOrInterfaceDeclaration");
  EXPECT_EQ(shapes["isInterface"], true);
  // Comments are not attributed to nodes (nothing reads them): the Javadoc
  // of the interface is no member of it.
  EXPECT_FALSE(shapes.contains("comment"));

  // A method without a body has no "body"; its empty parameter list is [].
  // Properties come in metamodel order: the own class, then the ancestors.
  const auto& area = shapes["members"][0];
  EXPECT_EQ(Keys(area), (std::vector<std::string>{"!", "range", "type", "modifiers", "name", "parameters",
                                                  "thrownExceptions", "typeParameters", "annotations"}));
  EXPECT_EQ(area["parameters"], nlohmann::ordered_json::array());
  EXPECT_EQ(area["type"]["type"], "DOUBLE");

  const auto& isRound = shapes["members"][1];
  EXPECT_EQ(Keys(isRound)[2], "body");
  EXPECT_EQ(isRound["modifiers"][0]["keyword"], "STATIC");
  const auto& condition = isRound["body"]["statements"][0]["expression"];
  EXPECT_EQ(condition["operator"], "OR");
  // Literal values as written in the source, escapes included.
  EXPECT_EQ(condition["left"]["arguments"][0]["value"], "Kreis ∅");
  EXPECT_EQ(condition["right"]["arguments"][0]["value"], "a\\t\\\"b\\\"\\\\c");
}

TEST(FrontendJavaProgram, SourceCharset) {
  auto word = [](const nlohmann::ordered_json& file) {
    return file["contents"]["types"][0]["members"][0]["variables"][0]["initializer"]["value"].get<std::string>();
  };
  EXPECT_EQ(word(ParseOne({"-e", "ISO-8859-1", "-p", "testdata/latin1"})), "café");
  // Read as UTF-8 (the default), the Latin-1 byte is no character.
  EXPECT_EQ(word(ParseOne({"-p", "testdata/latin1"})), "caf\uFFFD");
}

}  // namespace
}  // namespace quillmark::frontend_java
