// The Java source printer: small Java fixtures parsed with the real
// FrontendJava.jar and printed back against golden texts, trees built here
// for what no source holds, the refused records, and the writing of files.
// Every printed unit is parsed again and must give no problem.
#include "language/java/ast/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/golden_test.h"
#include "language/java/ast/frontend.h"
#include "language/temp_dir_test.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::ast {
namespace {

namespace fs = std::filesystem;
using language::testing::PermissionBits;
using language::testing::ReadAll;
using language::testing::TempDir;
using language::testing::WriteAll;
using model::errors::ContainsError;

// Drives the printer through whole units and through bare Formatters. ParseAll gives units by file
// name and ExpectPrinted takes them by golden path, so a test only rekeys the map in between;
// ExpectPrinted then calls ParseAll once more on what it printed. The free helpers below the class
// build trees with no more in them than a case needs, and UnitWithBody wraps such pieces in a unit
// for the tests that go through Format or WriteToFile. The failure tests look for the expected
// cause somewhere inside the returned error.
class PrinterTest : public ::testing::Test {
 protected:
  // The 0 given to setenv keeps a path that the environment already holds, so the built-in folder
  // is just the default.
  void SetUp() override {
    ::setenv("QUILLMARK_JAVA_JAR_PATH", QUILLMARK_JAVA_JAR_DIR, 0);
    // A fatal failure in SetUp skips the test body, so no test runs on without its JAR paths.
    ASSERT_EQ(InitJARFilePaths(), nullptr);
  }

  // The units of the Java files below folder, by file name; every file must
  // parse without a problem.
  static std::map<std::string, std::shared_ptr<CompilationUnit>> ParseAll(const std::string& folder) {
    // The checks here are not fatal: a folder with problems still gives its map, and each problem
    // is reported as a failure of its own.
    auto parsed = JavaParserParsePath(folder);
    EXPECT_EQ(parsed.Err, nullptr) << base::ErrorText(parsed.Err);
    for (const auto& problem : parsed.Problems) ADD_FAILURE() << folder << ": " << base::ErrorText(problem);
    std::map<std::string, std::shared_ptr<CompilationUnit>> units;
    // The key is the file's name as the parser reports it; a second file of the same name would
    // replace the first.
    for (const auto& file : parsed.Files) units[file->FileName] = file->Content;
    return units;
  }

  // Prints each unit and compares the text with the golden file; then parses
  // all texts again in one run.
  static void ExpectPrinted(const std::map<std::string, std::shared_ptr<CompilationUnit>>& units) {
    // The folder must outlive the loop, because the texts are parsed again from it at the end.
    TempDir dir;
    for (const auto& [golden, unit] : units) {
      auto text = Format(unit);
      // A fatal failure in this helper returns from the helper alone; the calling test goes on.
      ASSERT_EQ(text.err, nullptr) << golden << ": " << base::ErrorText(text.err);
      base::testing::ExpectGolden(golden, text.value);
      // The golden's stem names the Java file: "testdata/printer/newline.golden" is written as
      // "newline.java". Two goldens with the same stem would share one file, and the count below
      // would then differ.
      WriteAll(dir.path() + "/" + fs::path(golden).stem().string() + ".java", text.value);
    }
    EXPECT_EQ(ParseAll(dir.path()).size(), units.size());
  }
};

// Fixtures under testdata/printer: <name>.java printed gives <name>.golden.
TEST_F(PrinterTest, ParsedFixturesPrintAsTheirGoldenTexts) {
  auto parsed = ParseAll("testdata/printer");
  // Pins the number of fixtures, so that one that is lost or not found does not pass unnoticed.
  // Adding a fixture means raising it.
  ASSERT_EQ(parsed.size(), 6U);
  std::map<std::string, std::shared_ptr<CompilationUnit>> units;
  for (const auto& [file, unit] : parsed) {
    // Turns a source name into its golden path: "imports.java" becomes
    // "testdata/printer/imports.golden".
    units["testdata/printer/" + fs::path(file).stem().string() + ".golden"] = unit;
  }
  ExpectPrinted(units);

  // Printing leaves the import list sorted.
  std::vector<std::string> names;
  // Both maps share the same units through their pointers, so the order that Format left behind is
  // visible in parsed too.
  for (const auto& import : parsed.at("imports.java")->Imports) names.push_back(FullyQualifiedName(*import->Name));
  // A name that is a prefix of another comes first, as "org.junit" before "org.junit.Assert".
  EXPECT_EQ(names, (std::vector<std::string>{"java.util.List", "org.junit", "org.junit.Assert", "org.mockito.Mockito"}));
}

// Works for a record whose Name can hold a SimpleName; the other fields keep their defaults.
template <class T>
std::shared_ptr<T> Named(const std::string& identifier) {
  auto name = std::make_shared<SimpleName>();
  name->Identifier = identifier;
  auto node = std::make_shared<T>();
  node->Name = name;
  return node;
}

std::shared_ptr<ExpressionStmt> Call(const std::string& method) {
  auto statement = std::make_shared<ExpressionStmt>();
  statement->Expression = Named<MethodCallExpr>(method);
  return statement;
}

// A block holds statements, so the NewLine has to travel inside an expression statement.
std::shared_ptr<ExpressionStmt> EmptyLine() {
  auto statement = std::make_shared<ExpressionStmt>();
  statement->Expression = std::make_shared<NewLine>();
  return statement;
}

// A class around one method whose body holds the given statements.
std::shared_ptr<CompilationUnit> UnitWithBody(std::vector<StatementPtr> statements,
                                              std::vector<BodyDeclarationPtr> moreMembers = {}) {
  // The void type is needed: a method without a type fails with ErrArgumentIsNil, as a case below
  // expects.
  auto method = Named<MethodDeclaration>("m");
  method->Type = std::make_shared<VoidType>();
  method->Body = std::make_shared<BlockStmt>();
  method->Body->Statements = std::move(statements);
  auto type = Named<ClassOrInterfaceDeclaration>("Built");
  type->Members = std::move(moreMembers);
  // The method goes in after moreMembers, so the extra members are printed before it.
  type->Members.push_back(method);
  auto unit = std::make_shared<CompilationUnit>();
  unit->Types.push_back(type);
  return unit;
}

// NewLine records exist only in trees the system builds.
TEST_F(PrinterTest, NewLinesPrintEmptyLines) {
  // One NewLine stands directly among the members and one inside the body, which covers both
  // places.
  auto unit = UnitWithBody({Call("a"), EmptyLine(), Call("b")}, {std::make_shared<NewLine>()});
  ExpectPrinted({{"testdata/printer/newline.golden", unit}});
}

// Expands the record table into one comparison per record; the field and end macros expand to
// nothing. The result has default fields, and an unknown name gives null.
NodePtr MakeRecord(std::string_view name) {
#define QM_JAVA_RECORD(R, ...) \
  if (name == #R) return std::make_shared<R>();
#define QM_JAVA_FIELD(F, key, form, T)
#define QM_JAVA_END(R)
#include "language/java/ast/records.def"
  return nullptr;
}

TEST_F(PrinterTest, RefusedRecordsFailWithNotImplemented) {
  const std::vector<std::string> refused = {
      "RecordDeclaration",         "AnnotationDeclaration",   "AnnotationMemberDeclaration",
      "CompactConstructorDeclaration", "InitializerDeclaration", "PatternExpr",
      "LambdaExpr",                "MethodReferenceExpr",
      "SingleMemberAnnotationExpr", "SuperExpr",              "SwitchExpr",
      "TextBlockLiteralExpr",      "ThisExpr",                "TypeExpr",
      "ModuleExportsDirective",    "ModuleOpensDirective",    "ModuleProvidesDirective",
      "ModuleRequiresDirective",   "ModuleUsesDirective",     "AssertStmt",
      "BreakStmt",                 "ContinueStmt",            "DoStmt",
      "EmptyStmt",                 "LabeledStmt",             "LocalClassDeclarationStmt",
      "LocalRecordDeclarationStmt", "SwitchStmt",             "SynchronizedStmt",
      "ThrowStmt",                 "UnparsableStmt",          "WhileStmt",
      "YieldStmt",                 "IntersectionType",        "UnionType",
      "UnknownType",               "VarType"};
  // Guards the list against a name dropped by accident.
  ASSERT_EQ(refused.size(), 37U);
  for (const auto& name : refused) {
    // The record has no children set, so the expected error also shows that the refusal does not
    // wait for a check of required children.
    auto record = MakeRecord(name);
    ASSERT_NE(record, nullptr) << name;
    // A Formatter keeps its text and level after a failure, so each record gets a new one.
    Formatter f;
    auto err = f.Format(*record);
    EXPECT_TRUE(ContainsError(err, ErrPrintingNotImplemented)) << name << ": " << base::ErrorText(err);
  }

  // Explicit constructor calls with type arguments or a qualifying expression.
  auto qualified = std::make_shared<ExplicitConstructorInvocationStmt>();
  qualified->Expression = Named<NameExpr>("outer");
  auto typed = std::make_shared<ExplicitConstructorInvocationStmt>();
  // Any entry makes the list non-empty, which is what counts here. The two calls differ in one
  // condition each, so neither refusal can hide behind the other.
  typed->TypeArguments.push_back(std::make_shared<VoidType>());
  for (const auto& call : {qualified, typed}) {
    Formatter f;
    EXPECT_TRUE(ContainsError(f.Format(*call), ErrPrintingNotImplemented));
  }
}

TEST_F(PrinterTest, FailuresInsideAUnitGiveNoText) {
  auto withResources = std::make_shared<TryStmt>();
  // One resource is enough to turn this into a try-with-resources.
  withResources->Resources.push_back(Named<NameExpr>("in"));
  withResources->TryBlock = std::make_shared<BlockStmt>();
  auto noVariables = std::make_shared<FieldDeclaration>();
  noVariables->Modifiers.push_back(std::make_shared<Modifier>());
  // The keyword appears in the expected message as "[private]", which shows that the error text
  // describes the record.
  noVariables->Modifiers.back()->Keyword = ModifierKeyword::Private;

  struct Case {
    std::string name;
    std::shared_ptr<CompilationUnit> unit;
    base::ErrorPtr cause;  // null: checked by message
  };
  // The refused statement follows a printable call, so text has already been produced when the
  // failure comes; the result must still be empty.
  const std::vector<Case> cases = {
      {"try-with-resources", UnitWithBody({withResources}), model::errors::ErrUnsupportedASTNode},
      {"refused statement", UnitWithBody({Call("a"), std::make_shared<BreakStmt>()}), ErrPrintingNotImplemented},
      {"field without variables", UnitWithBody({}, {noVariables}), nullptr},
      {"absent method type", UnitWithBody({}, {Named<MethodDeclaration>("n")}), model::errors::ErrArgumentIsNil},
      {"no unit", nullptr, model::errors::ErrArgumentIsNil},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = Format(c.unit);
    EXPECT_EQ(text.value, "");
    ASSERT_NE(text.err, nullptr);
    EXPECT_NE(base::As<model::errors::InternalError>(text.err), nullptr);
    if (c.cause != nullptr) {
      EXPECT_TRUE(ContainsError(text.err, c.cause)) << base::ErrorText(text.err);
    } else {
      // The message is searched rather than compared whole, because the wrapping internal error
      // may add text around it.
      EXPECT_NE(base::ErrorText(text.err).find(
                    "FieldDeclaration must have at least one Variable declaration: FieldDeclaration{Modifiers: [private]"),
                std::string::npos)
          << base::ErrorText(text.err);
    }
  }
}

TEST_F(PrinterTest, WritingSteps) {
  Formatter f;
  // At level 1 "a" gets no TAB, since no line has ended yet. The second EndLine leaves an empty
  // line without a TAB, "b" gets one, and "c" is written back at level 0.
  f.In();
  f.Write("a");
  f.EndLine();
  f.EndLine();
  f.Writeln("b");
  f.Out();
  f.Write("c");
  EXPECT_EQ(f.Text(), "a\n\n\tb\nc");  // the first line is not indented
  // The level is already 0 here; the refused step must leave it at 0 instead of -1.
  EXPECT_THROW(f.Out(), base::InternalFailure);
  EXPECT_EQ(f.Indentation(), 0);
}

TEST_F(PrinterTest, WriteToFileMakesFoldersAndOverwrites) {
  TempDir dir;
  // With every permission bit set on the nearest existing folder, the upper limits decide: 0777
  // masked with 0750 gives 0750, and with 0640 gives 0640.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir.path() + "/a/b/C.java";
  auto unit = std::make_shared<CompilationUnit>();
  unit->PackageDeclaration = std::make_shared<PackageDeclaration>();
  unit->PackageDeclaration->Name = std::make_shared<Name>();
  unit->PackageDeclaration->Name->Identifier = "a";
  unit->Types.push_back(Named<ClassOrInterfaceDeclaration>("C"));
  const std::string header = "// header\n\n";

  ASSERT_EQ(WriteToFile(unit, path, header), nullptr);
  EXPECT_EQ(ReadAll(path), header + "package a;\n\nclass C {}\n");
  // The process mask can be read only by setting it, so it is put back at once. The system clears
  // its bits from new files and folders: a mask of 0077 would turn 0750 into 0700.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(PermissionBits(dir.path() + "/a"), 0750U & ~mask);
  EXPECT_EQ(PermissionBits(dir.path() + "/a/b"), 0750U & ~mask);
  EXPECT_EQ(PermissionBits(path), 0640U & ~mask);

  // An existing file is overwritten.
  WriteAll(path, "old text that is longer than the unit's text, by far, by very far indeed");
  // The old text is longer than the new one, so a write without truncation would leave its tail
  // behind.
  ASSERT_EQ(WriteToFile(unit, path, ""), nullptr);
  EXPECT_EQ(ReadAll(path), "package a;\n\nclass C {}\n");

  // A closed folder lends its bits to what is made below it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  // Here the folder's bits are the narrower ones: 0700 masked with 0750 stays 0700, and masked
  // with 0640 leaves 0600 for the file.
  ASSERT_EQ(WriteToFile(unit, dir.path() + "/x/D.java", ""), nullptr);
  EXPECT_EQ(PermissionBits(dir.path() + "/x"), 0700U & ~mask);
  EXPECT_EQ(PermissionBits(dir.path() + "/x/D.java"), 0600U & ~mask);

  // Failures: of printing (nothing is written), of writing.
  auto broken = UnitWithBody({std::make_shared<BreakStmt>()});
  auto err = WriteToFile(broken, dir.path() + "/y/E.java", "");
  EXPECT_TRUE(ContainsError(err, ErrPrintingNotImplemented));
  // The unit is printed before any folder is made, so a printing failure leaves no trace on disk.
  EXPECT_FALSE(fs::exists(dir.path() + "/y"));
  // The path runs through C.java, a regular file, so the folder it asks for cannot be made.
  EXPECT_NE(WriteToFile(unit, path + "/F.java", ""), nullptr);
}

}  // namespace
}  // namespace quillmark::language::java::ast
