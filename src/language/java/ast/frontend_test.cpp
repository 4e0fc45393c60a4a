// The front end of the Java parser program: the real FrontendJava.jar with
// the machine's java over fixture trees, and a fake java (a shell script
// that prints what a test gives it) for the reading of standard error.
#include "language/java/ast/frontend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/golden_test.h"
#include "language/java/ast/dump.h"
#include "language/temp_dir_test.h"
#include "model/analyze.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

namespace fs = std::filesystem;
using language::testing::ReadAll;
using language::testing::TempDir;
using language::testing::WriteAll;
using model::errors::ContainsError;

// The program's fixture trees.
std::string ProgramFixture(const std::string& tree) {
  // Anchored at the source folder macro, unlike the testdata/ paths of the tests below, which are
  // resolved against the working directory.
  return std::string(QUILLMARK_SOURCE_DIR) + "/frontend/java/testdata/" + tree;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The name is kept as a bare pointer and must outlive the object; the callers pass string
  // literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the variable changes.
    if (const char* old = std::getenv(name); old != nullptr) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that was unset before is unset again rather than set to empty: for
  // QUILLMARK_JAVA_JAR_PATH the two mean different folders.
  ~ScopedEnv() {
    if (old_.has_value()) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, at the end of its own life.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set at all; an empty string means it was set to nothing.
  std::optional<std::string> old_;
};

// Gives each test its own folder tree and points TMPDIR into it, so that what a parse leaves
// behind can be seen. Tests run the machine's java until they call fakeJava; from then on, every
// parse in that test runs the script.
class FrontendTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a jar folder that the environment already names; the built-in one is
  // only the fallback.
  void SetUp() override {
    ::setenv("QUILLMARK_JAVA_JAR_PATH", QUILLMARK_JAVA_JAR_DIR, 0);
    // The jar path is state of the whole process and is read from the environment only by this
    // call, so a path set by an earlier test is replaced here.
    ASSERT_EQ(InitJARFilePaths(), nullptr);
    // tmpdir_ has only set the variable; the folder itself must exist before a parse makes its
    // copies in it and before temporaryIsEmpty looks at it.
    fs::create_directories(temporary());
  }

  // The system's temporary folder during the test: it must be empty again
  // after every parse.
  [[nodiscard]] std::string temporary() const { return dir_.path() + "/tmp"; }
  [[nodiscard]] bool temporaryIsEmpty() const { return fs::is_empty(temporary()); }

  // Puts a fake java first on PATH: it writes its arguments to "args" beside
  // itself and prints "stderr" and "stdout" with @DIR@ replaced by its last
  // argument (the folder it parses).
  void fakeJava(const std::string& stderrText, const std::string& stdoutText) {
    const std::string bin = dir_.path() + "/bin";
    WriteAll(bin + "/java",
             "#!/bin/sh\n"
             "here=$(dirname \"$0\")\n"
             "printf '%s\\n' \"$@\" > \"$here/args\"\n"
             "for last; do :; done\n"
             "sed \"s|@DIR@|$last|g\" \"$here/stderr\" >&2\n"
             "sed \"s|@DIR@|$last|g\" \"$here/stdout\"\n");
    ::chmod((bin + "/java").c_str(), 0755);
    // The texts go into files of their own, not into the script, so their quotes, backslashes and
    // $ signs need no shell quoting.
    WriteAll(bin + "/stderr", stderrText);
    WriteAll(bin + "/stdout", stdoutText);
    // Forgets the runs of an earlier fake, so fakeJavaRan answers only for the time since this
    // call.
    fs::remove(bin + "/args");
    // On a second call emplace first destroys the old object, which restores PATH, and then makes
    // the new one, so the value saved is the original PATH each time. /usr/bin and /bin stay on it
    // for the script's dirname and sed.
    path_.emplace("PATH", bin + ":/usr/bin:/bin");
  }
  // A folder named as a Java identifier, parsed without a copy.
  [[nodiscard]] std::string workspace() const {
    // Does nothing when the folder exists, so a test may call this repeatedly and keep the files
    // it wrote there.
    fs::create_directories(dir_.path() + "/ws");
    return dir_.path() + "/ws";
  }
  [[nodiscard]] bool fakeJavaRan() const { return fs::exists(dir_.path() + "/bin/args"); }
  [[nodiscard]] std::string fakeJavaArgs() const { return ReadAll(dir_.path() + "/bin/args"); }

  // The order of the three members matters: tmpdir_ is initialized from dir_, and destruction runs
  // backwards, so PATH and TMPDIR are restored before the folder they point into goes away.
  TempDir dir_;
  ScopedEnv tmpdir_{"TMPDIR", dir_.path() + "/tmp"};
  // Empty until fakeJava is called, which leaves the machine's PATH in force.
  std::optional<ScopedEnv> path_;
};

// One line per problem: severity, file, position and text; internal errors
// by their first line.
std::string Describe(const base::ErrorPtr& err) {
  // An error that is no AnalyzeProblem takes the last lines of the function, so a test sees by the
  // prefix "not a problem: " that it got the other kind.
  if (auto problem = model::AsAnalyzeProblem(err); problem != nullptr) {
    // An empty file name still leaves its separator: a problem without file and position reads
    // "error  text" with two spaces, one with a position only "error :1:1 text".
    std::string text = problem->Severity.String() + " " + problem->File;
    if (problem->Location.has_value()) {
      text += ":" + std::to_string(problem->Location->Line) + ":" + std::to_string(problem->Location->Column);
    }
    // The wrapped error wins over the plain text, so the lines that wrap
    // ErrUnknownResultFromParser show its message in front of the printed line.
    return text + " " + (problem->Err != nullptr ? problem->Err->Message() : problem->Text);
  }
  std::string message = base::ErrorText(err);
  // Without a line break find gives npos and substr keeps the whole message.
  return "not a problem: " + message.substr(0, message.find('\n'));
}

// Keeps the order of the problems; tests that run the real program sort the lines themselves.
std::vector<std::string> Describe(const std::vector<base::ErrorPtr>& problems) {
  std::vector<std::string> lines;
  for (const auto& p : problems) lines.push_back(Describe(p));
  return lines;
}

std::vector<std::string> FileNames(const std::vector<std::shared_ptr<File>>& files) {
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f->FileName);
  return names;
}

TEST_F(FrontendTest, FolderWhoseNameIsNoIdentifierIsParsedThroughACopy) {
  // my-project, with links to a file and a folder outside it that must not
  // be followed into the parse.
  const std::string project = dir_.path() + "/my-project";
  // The hyphen in my-project is what forces the copy. The tree is copied into the test's folder
  // first, so that links can be added without touching the fixture.
  fs::copy("testdata/frontend/my-project", project, fs::copy_options::recursive);
  WriteAll(dir_.path() + "/outside/Outside.java", "package app;\nclass Outside {}\n");
  // The target is a valid class of package app, so following either link would add a second name
  // to the list of files checked below.
  fs::create_symlink(dir_.path() + "/outside/Outside.java", project + "/src/app/Outside.java");
  fs::create_directory_symlink(dir_.path() + "/outside", project + "/src/app/linked");

  ParsePathResult result = JavaParserParsePath(project);
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(Describe(result.Problems), std::vector<std::string>{});
  ASSERT_EQ(FileNames(result.Files), std::vector<std::string>{"src/app/Main.java"});
  ASSERT_EQ(result.Files[0]->Content->Types.size(), 1u);
  // The copy is gone although the result is still in use: the trees do not need the files on disk.
  EXPECT_TRUE(temporaryIsEmpty());

  // A temporary folder inside the project is not copied into itself.
  fs::create_directory(project + "/tmp");
  // Hides the fixture's TMPDIR until the end of the test. The copy is now made below the very
  // folder being copied, which would feed on itself if the copying did not leave it out.
  ScopedEnv inside("TMPDIR", project + "/tmp");
  result = JavaParserParsePath(project);
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(FileNames(result.Files), std::vector<std::string>{"src/app/Main.java"});
  EXPECT_TRUE(fs::is_empty(project + "/tmp"));
}

// The program parses and prints in a thread with a large stack, and the
// reader takes a long left-leaning chain without one recursion per term.
TEST_F(FrontendTest, DeepExpression) {
  // One term here and 4999 from the loop make 5000 terms. Since + groups to the left, the tree is
  // 4999 binary expressions deep on its left side.
  std::string terms = "\"x\"";
  for (int i = 1; i < 5000; ++i) terms += " + \"x\"";
  WriteAll(workspace() + "/deep/Deep.java", "package deep;\nclass Deep {\n  String s = " + terms + ";\n}\n");
  ParsePathResult result = JavaParserParsePath(workspace());
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(Describe(result.Problems), std::vector<std::string>{});
  EXPECT_EQ(FileNames(result.Files), std::vector<std::string>{"deep/Deep.java"});
}

TEST_F(FrontendTest, MissingFoldersStartNoProcess) {
  // The fake is there only to leave a trace: had a process been started, its args file would
  // exist.
  fakeJava("", "");
  // The name project is an identifier, so this folder would be parsed in place; my-missing-project
  // below would need a copy. Both ways must notice the missing folder.
  ParsePathResult result = JavaParserParsePath("testdata/frontend/project");
  EXPECT_TRUE(ContainsError(result.Err, model::errors::ErrNoSuchFileOrDirectory)) << base::ErrorText(result.Err);
  EXPECT_NE(base::ErrorText(result.Err).find("\"testdata/frontend/project/\""), std::string::npos);

  result = JavaParserParsePath("testdata/frontend/my-missing-project");
  ASSERT_NE(result.Err, nullptr);
  EXPECT_NE(base::ErrorText(result.Err).find("open testdata/frontend/my-missing-project/: no such file or directory"),
            std::string::npos)
      << base::ErrorText(result.Err);
  EXPECT_FALSE(fakeJavaRan());
  EXPECT_TRUE(temporaryIsEmpty());
}

TEST_F(FrontendTest, NoJavaOnPath) {
  // The test's folder holds no java, and nothing else is on PATH. The fixture parsed here needs a
  // copy, so the last check also covers leftovers of a run that cannot start.
  ScopedEnv path("PATH", dir_.path());
  ParsePathResult result = JavaParserParsePath("testdata/frontend/my-project");
  EXPECT_TRUE(ContainsError(result.Err, model::errors::ErrJavaBinaryNeededForParsing)) << base::ErrorText(result.Err);
  // A missing tool: the message says which and how to install it, and is no
  // internal error.
  EXPECT_EQ(base::As<model::errors::InternalError>(result.Err), nullptr);
  EXPECT_NE(base::ErrorText(result.Err).find("install a JDK"), std::string::npos) << base::ErrorText(result.Err);
  EXPECT_TRUE(temporaryIsEmpty());
}

TEST_F(FrontendTest, ProblemsOfTheRealProgram) {
  ParsePathResult result = JavaParserParsePath(ProgramFixture("broken"));
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(FileNames(result.Files), std::vector<std::string>{"broken/Good.java"});
  std::vector<std::string> problems = Describe(result.Problems);
  // Sorting frees the test from the order in which the program visits the files.
  std::sort(problems.begin(), problems.end());
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "error broken/Lexical.java:4:13 Encountered: '35' (35),");
  // rfind from position 0 tests for a prefix: the list of expected tokens that follows is left
  // open.
  EXPECT_EQ(problems[1].rfind("error broken/Parse.java:4:24 Parse error. Found \";\", expected one of ", 0), 0u)
      << problems[1];

  result = JavaParserParsePath(ProgramFixture("skipped"));
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(FileNames(result.Files), std::vector<std::string>{"app/App.java"});
  problems = Describe(result.Problems);
  std::sort(problems.begin(), problems.end());
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "warning app/2023/Old.java not parsed: the folder \"2023\" is no Java identifier",
                          "warning my-sources/Lost.java not parsed: the folder \"my-sources\" is no Java identifier",
                      }));

  // No sources: no files, no problems, no error (the program's status 1 is
  // no failure).
  result = JavaParserParsePath(ProgramFixture("empty"));
  EXPECT_EQ(result.Err, nullptr);
  EXPECT_TRUE(result.Files.empty());
  EXPECT_EQ(Describe(result.Problems), std::vector<std::string>{});
}

TEST_F(FrontendTest, StandardErrorLines) {
  struct Case {
    std::string name;
    std::string stderrText;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {"progress is ignored",
       "Project root: @DIR@\n  Source directory: @DIR@\n    Analyzed @DIR@A.java\n\nNo source directories found.\n",
       {}},
      {"parse problem of the file named before",
       "    Error parsing @DIR@A.java\n  Problem: (line 3,col 7) Parse error. Found \"}\"\n",
       {"error A.java:3:7 Parse error. Found \"}\""}},
      {"lexical problem, position in the message",
       "    Error parsing @DIR@b/B.java\n  Problem: Lexical error at line 2, column 5.  Encountered: '#'\n",
       {"error b/B.java:2:5 Encountered: '#'"}},
      {"problem without position",
       "    Error parsing @DIR@C.java\n  Problem: 'var' is not allowed here\n",
       {"error C.java 'var' is not allowed here"}},
      {"problem before any file, file outside the folder",
       "  Problem: (line 1,col 1) early\n    Error parsing /elsewhere/D.java\n  Problem: late\n",
       {"error :1:1 early", "error /elsewhere/D.java late"}},
      {"position that is no number",
       "    Error parsing @DIR@E.java\n  Problem: (line 99999999999999999999,col 1) x\n",
       {"not a problem: Internal error: strconv.ParseInt: parsing \"99999999999999999999\": value out of range:"}},
      {"skipped file",
       "    Skipped @DIR@my-sources/F.java (folder \"my-sources\" is no Java identifier)\n",
       {"warning my-sources/F.java not parsed: the folder \"my-sources\" is no Java identifier"}},
      {"failures of a source root are errors",
       "    IO Error: @DIR@x: Permission denied\n    Error: java.lang.IllegalStateException: boom\n",
       {"error  unknown result from parser: IO Error: @DIR@x: Permission denied",
        "error  unknown result from parser: Error: java.lang.IllegalStateException: boom"}},
      {"runtime notices are warnings",
       "Picked up JAVA_TOOL_OPTIONS: -Xmx1g\n",
       {"warning  unknown result from parser: Picked up JAVA_TOOL_OPTIONS: -Xmx1g"}},
      {"an error exit is one error, its help text is not read",
       "Error: Unknown charset `nope`\n\nQuillmarkFrontendJava\n\nUsages:\n",
       {"error  unknown source encoding \"nope\": Java knows no charset of that name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeJava(c.stderrText, "");
    ParsePathResult result = JavaParserParsePath(workspace());
    // Whatever is printed on standard error ends up in Problems; even the unknown charset does not
    // set Err.
    EXPECT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
    EXPECT_TRUE(result.Files.empty());
    std::vector<std::string> got = Describe(result.Problems);
    std::vector<std::string> want = c.problems;
    for (std::string& line : want) {
      // The 5 is the length of "@DIR@". The slash is added because the script's argument ends in
      // one and workspace() does not. The loop ends because the inserted path holds no "@DIR@".
      for (size_t at; (at = line.find("@DIR@")) != std::string::npos;) line.replace(at, 5, workspace() + "/");
    }
    EXPECT_EQ(got, want);
  }
}

// The arguments less the class archive's, which depend on what is beside
// the jar.
std::string withoutArchiveOptions(const std::string& args) {
  std::string out;
  std::istringstream lines(args);
  for (std::string line; std::getline(lines, line);) {
    // Options that carry a value are matched by prefix, since the archive's path differs from run
    // to run; the logging option is matched whole.
    if (line.rfind("-Xshare:", 0) == 0 || line.rfind("-XX:SharedArchiveFile=", 0) == 0 ||
        line.rfind("-XX:ArchiveClassesAtExit=", 0) == 0 || line == "-Xlog:disable") {
      continue;
    }
    out += line + "\n";
  }
  return out;
}

// The first run beside a writable jar makes its class archive, later runs
// map it; an archive the runtime cannot use (here one that is no archive)
// changes nothing on the output; one older than the jar is made again.
TEST_F(FrontendTest, ClassArchiveBesideTheJarLeavesTheOutputAsItIs) {
  const std::string jars = dir_.path() + "/jars";
  fs::create_directories(jars);
  // A copy of the jar in a writable folder, so the archive is not made beside the real one.
  // JARFilePath must be read before the second InitJARFilePaths moves it.
  fs::copy_file(JARFilePath(), jars + "/FrontendJava.jar");
  // Copied into a string because the next setenv may invalidate the pointer. SetUp has made sure
  // that the variable is set.
  const std::string saved = std::getenv("QUILLMARK_JAVA_JAR_PATH");
  ::setenv("QUILLMARK_JAVA_JAR_PATH", jars.c_str(), 1);
  ASSERT_EQ(InitJARFilePaths(), nullptr);
  const std::string archive = jars + "/FrontendJava.jar.jsa";
  const std::string source = ProgramFixture("broken/broken") + "/Good.java";
  // Gives an empty string when there is no unit, so the check on the first dump catches a failed
  // parse before others are compared with it.
  auto dumped = [&] {
    ParseFileResult result = JavaParserParseFile(source);
    EXPECT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
    EXPECT_TRUE(result.Problems.empty());
    return result.Unit == nullptr ? std::string() : Dump(*result.Unit);
  };
  const std::string first = dumped();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(fs::is_regular_file(archive));
  EXPECT_EQ(dumped(), first);
  fs::remove(archive);
  // Written after the jar was copied, so this file is not older than the jar and is tried as an
  // archive rather than replaced for its age.
  WriteAll(archive, "no archive");
  EXPECT_EQ(dumped(), first);
  // One hour older than the jar makes the archive outdated, which is the condition for making it
  // again.
  fs::last_write_time(archive, fs::last_write_time(jars + "/FrontendJava.jar") - std::chrono::hours(1));
  EXPECT_EQ(dumped(), first);
  // The text "no archive" is 10 bytes long, so a size above 1000 shows that a real archive has
  // taken its place.
  EXPECT_GT(fs::file_size(archive), 1000u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(jars)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Nothing else may stay beside the jar, such as a half-made archive.
  EXPECT_EQ(names, (std::vector<std::string>{"FrontendJava.jar", "FrontendJava.jar.jsa"}));
  ::setenv("QUILLMARK_JAVA_JAR_PATH", saved.c_str(), 1);
  ASSERT_EQ(InitJARFilePaths(), nullptr);
}

TEST_F(FrontendTest, OutputAndCommandLine) {
  // The adjacent literals join into a single line, because the program prints one JSON object per
  // line and per file.
  const std::string line =
      R"({"filename":"@DIR@src/A.java","contents":{"!":"com.github.javaparser.ast.CompilationUnit",)"
      R"("range":{"beginLine":1,"beginColumn":1,"endLine":1,"endColumn":9},"imports":[],"types":[]}})";
  fakeJava("", line + "\n");
  ParsePathResult result = JavaParserParsePath(workspace(), "ISO-8859-1");
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(FileNames(result.Files), std::vector<std::string>{"src/A.java"});
  // The folder comes last and with a closing slash, which the fake relies on for @DIR@. A charset
  // adds "-e" and its name; the parse without one, at the end of this test, has no "-e" at all.
  EXPECT_EQ(withoutArchiveOptions(fakeJavaArgs()),
            "-XX:+UseSerialGC\n-XX:TieredStopAtLevel=1\n-jar\n" + JARFilePath() +
                "\n-e\nISO-8859-1\n-m\n16777216\n-v\nJAVA_14\n-p\n" + workspace() + "/\n");

  // A file the reader refuses is that file's problem; the others are read.
  fakeJava("", line + "\n" + R"({"filename":"@DIR@src/B.java","contents":{"!":"no.such.Record"}})" + "\n");
  // The line is well-formed JSON but names a record type the reader does not know, so only that
  // file is lost.
  result = JavaParserParsePath(workspace());
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(FileNames(result.Files), std::vector<std::string>{"src/A.java"});
  ASSERT_EQ(result.Problems.size(), 1u);
  auto refused = model::AsAnalyzeProblem(result.Problems[0]);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->File, "src/B.java");
  EXPECT_EQ(refused->Text.rfind("not parsed: ", 0), 0u) << refused->Text;

  // Output the reader cannot read fails, and the problems found are kept.
  fakeJava("Picked up something\n", line + "\n{\"filename\":42}\n");
  result = JavaParserParsePath(workspace());
  // A filename that is a number breaks the output itself, not one file, so this is Err and not a
  // problem.
  EXPECT_EQ(base::ErrorText(result.Err).rfind("Internal error: cannot parse filename", 0), 0u)
      << base::ErrorText(result.Err);
  // No file is returned although the first line is readable; the notice from standard error is
  // still reported.
  EXPECT_TRUE(result.Files.empty());
  EXPECT_EQ(result.Problems.size(), 1u);
  EXPECT_EQ(withoutArchiveOptions(fakeJavaArgs()),
            "-XX:+UseSerialGC\n-XX:TieredStopAtLevel=1\n-jar\n" + JARFilePath() +
                "\n-m\n16777216\n-v\nJAVA_14\n-p\n" + workspace() + "/\n");
}

TEST_F(FrontendTest, JarPathFromTheEnvironment) {
  {
    ScopedEnv jar("QUILLMARK_JAVA_JAR_PATH", "relative/jars");
    ASSERT_EQ(InitJARFilePaths(), nullptr);
    EXPECT_EQ(JARFilePath(), fs::current_path().string() + "/relative/jars/FrontendJava.jar");
  }
  {
    // Set but empty counts as a relative path and gives the working directory; only an unset
    // variable, tested last, leads to /usr/share/java.
    ScopedEnv jar("QUILLMARK_JAVA_JAR_PATH", "");
    ASSERT_EQ(InitJARFilePaths(), nullptr);
    EXPECT_EQ(JARFilePath(), fs::current_path().string() + "/FrontendJava.jar");
  }
  // ScopedEnv can only set a variable, so the unset case saves and restores the value by hand.
  const std::string saved = std::getenv("QUILLMARK_JAVA_JAR_PATH");
  ::unsetenv("QUILLMARK_JAVA_JAR_PATH");
  ASSERT_EQ(InitJARFilePaths(), nullptr);
  EXPECT_EQ(JARFilePath(), "/usr/share/java/FrontendJava.jar");
  ::setenv("QUILLMARK_JAVA_JAR_PATH", saved.c_str(), 1);
}

TEST_F(FrontendTest, ParseFile) {
  const std::string broken = ProgramFixture("broken/broken");
  ParseFileResult result = JavaParserParseFile(broken + "/Good.java");
  ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  ASSERT_NE(result.Unit, nullptr);
  EXPECT_EQ(result.Problems.size(), 0u);

  // A syntax error gives its problems, named by the file's own name, and no
  // unit.
  result = JavaParserParseFile(broken + "/Parse.java");
  // A syntax error in the source is a result of the parse, not a failure: Err stays null and the
  // missing unit tells the caller.
  EXPECT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_EQ(result.Unit, nullptr);
  ASSERT_EQ(result.Problems.size(), 1u);
  // The name is Parse.java and not broken/Parse.java, because the file is parsed as a copy
  // directly in the temporary folder.
  EXPECT_EQ(Describe(result.Problems[0]).rfind("error Parse.java:4:24 Parse error.", 0), 0u)
      << Describe(result.Problems[0]);

  result = JavaParserParseFile("testdata/frontend/A.txt");
  // Ending in .txt is enough for the refusal, whatever the file holds.
  EXPECT_TRUE(ContainsError(result.Err, ErrNotAJavaSourceFile));

  result = JavaParserParseFile("testdata/frontend/Missing.java");
  EXPECT_EQ(base::ErrorText(result.Err)
                .rfind("Compound error: open testdata/frontend/Missing.java: no such file or directory with ", 0),
            0u)
      << base::ErrorText(result.Err);

  // Problems that come with the one file are returned beside its unit.
  fakeJava("Picked up JAVA_TOOL_OPTIONS: -Xss4m\n",
           R"({"filename":"@DIR@Good.java","contents":{"range":{"beginLine":1,"beginColumn":1,)"
           R"("endLine":1,"endColumn":9}}})"
           "\n");
  // The fake prints its line whatever it is given, but Good.java must still exist because it is
  // copied first. @DIR@ stands for the temporary folder here. The contents name no record type and
  // still make a unit.
  result = JavaParserParseFile(broken + "/Good.java");
  EXPECT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
  EXPECT_NE(result.Unit, nullptr);
  EXPECT_EQ(result.Problems.size(), 1u);

  // Neither a file nor a problem.
  fakeJava("", "");
  result = JavaParserParseFile(broken + "/Good.java");
  // With a problem but no file the call would succeed without a unit, as for Parse.java above;
  // only when both are absent is there nothing to explain the missing unit, and the call fails.
  EXPECT_TRUE(ContainsError(result.Err, ErrNotExactlyOneFile)) << base::ErrorText(result.Err);
  EXPECT_TRUE(temporaryIsEmpty());
}

// Every line the real program prints for the fixture trees, read back by the
// reader and dumped (files in name order), with the problems.
TEST_F(FrontendTest, GoldenDumps) {
  struct Case {
    std::string tree;
    std::string charset;
  };
  // Only latin1 names a charset; the empty string leaves the others to the program's default,
  // UTF-8.
  const Case cases[] = {{"nested", ""}, {"siblings", ""}, {"hidden", ""},           {"skipped", ""},
                        {"shapes", ""}, {"broken", ""},   {"latin1", "ISO-8859-1"}, {"constructs", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    ParsePathResult result = JavaParserParsePath(ProgramFixture(c.tree), c.charset);
    ASSERT_EQ(result.Err, nullptr) << base::ErrorText(result.Err);
    // Files and problems are both sorted before they are written out, since the golden text must
    // not depend on the order of the program's output.
    std::sort(result.Files.begin(), result.Files.end(),
              [](const auto& a, const auto& b) { return a->FileName < b->FileName; });
    std::vector<std::string> problems = Describe(result.Problems);
    std::sort(problems.begin(), problems.end());
    std::string text = Dump(result.Files);
    for (const std::string& problem : problems) text += "Problem: " + problem + "\n";
    // One golden file per tree, named after it, so a new case here needs a new file of that name.
    base::testing::ExpectGolden("testdata/frontend/golden/" + c.tree + ".txt", text);
  }
}

}  // namespace
}  // namespace quillmark::language::java::ast
