// Go statements as model statements: tests on real type-checked Go (see
// test_workspace.h). The expressions inside the statements are translated
// by the stand-in of statement_test_expressions.cpp.
//
// The golden file testdata/statements/translations.golden holds the model of
// every function of translations.go; QUILLMARK_UPDATE_GOLDEN=1 rewrites it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/golden_test.h"
#include "base/pretty.h"
#include "language/golang/symbol/test_workspace.h"
#include "language/golang/symbol/transpiler.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/analyze.h"
#include "model/symbol.h"

namespace quillmark::language::golang::symbol {
namespace {

using testing::SourceFiles;
using testing::TestWorkspace;
namespace errs = model::errors;

// The directories under src give the package path, example/p, which the symbol names further down
// begin with ("example/p/Good"). The origin check in UnsupportedFormsDropOnlyTheirFunction spells
// this path out again, so the two have to change together.
const std::string kPath = "src/example/p/p.go";

// Reads in binary mode so that line endings reach the Go parser unchanged. A path that cannot be
// opened gives an empty string and no error of its own.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The model as an indented outline: statements that hold statements get a
// line per statement; everything else is the node's own text.
void print(std::ostream& out, const mast::NodePtr& n, int depth) {
  // Children sit one level deeper than the closing brace of their parent: at depth 0 statements
  // start in column 2 and the brace in column 0.
  const std::string inner(2 * (depth + 1), ' ');
  auto text = [](const mast::NodePtr& x) { return x == nullptr ? std::string("<none>") : x->String(); };
  // Null has to be ruled out first: each cast below gives null for a null node, and the last
  // branch would then dereference it.
  if (n == nullptr) {
    out << "<none>";
  } else if (auto b = std::dynamic_pointer_cast<mast::StatementBlock>(n)) {
    // The opening brace continues the line the caller has begun, and the caller ends the line
    // after the closing one. That lets "func", "loop", "if" and "case" share this branch.
    out << "{\n";
    for (const auto& s : b->List) {
      out << inner;
      print(out, s, depth + 1);
      out << "\n";
    }
    out << std::string(2 * depth, ' ') << "}";
  } else if (auto l = std::dynamic_pointer_cast<mast::StatementLoop>(n)) {
    out << "loop " << text(l->PreCondition) << " post " << text(l->Post) << " ";
    // The body keeps the depth of the loop itself, so its closing brace lines up with the line
    // that opened the loop.
    print(out, l->Body, depth);
  } else if (auto i = std::dynamic_pointer_cast<mast::StatementIf>(n)) {
    out << "if " << text(i->Condition) << " ";
    print(out, i->Body, depth);
    if (i->Else != nullptr) {
      out << " else ";
      // Else is printed at the same depth, so a chain stays flat: an if held in Else continues the
      // line as "} else if ..." instead of nesting deeper.
      print(out, i->Else, depth);
    }
  } else if (auto s = std::dynamic_pointer_cast<mast::StatementSwitch>(n)) {
    out << "switch {\n";
    for (const auto& c : s->Cases) {
      out << inner << "case [";
      // The separator goes before each value but the first, so two values print as "case [1, 2]"
      // and an empty list as "case []".
      for (std::size_t k = 0; k < c->List.size(); ++k) out << (k > 0 ? ", " : "") << text(c->List[k]);
      out << "]";
      if (c->Body != nullptr) {
        out << " ";
        print(out, c->Body, depth + 1);
      }
      out << "\n";
    }
    out << std::string(2 * depth, ' ') << "}";
  } else {
    out << n->String();
  }
}

// Gives the data attached to an internal error as text, or an empty string when the error is of
// another type or carries none. Callers can therefore append the result to a message or search it
// without a check.
std::string errorData(const ErrorPtr& err) {
  auto internal = base::As<errs::InternalError>(err);
  if (internal == nullptr || internal->Data() == nullptr) return "";
  return base::PrettyFormat(internal->Data());
}

TEST(GoStatements, GoldenTranslations) {
  const std::string dir = "testdata/statements/";
  TestWorkspace ws(kPath, readFile(dir + "translations.go"));
  ASSERT_EQ(ws.err, nullptr);
  // Load problems are recorded as failures without ending the test, so they are listed together
  // with whatever the translation reports next.
  for (const auto& problem : ws.loaded.problems) ADD_FAILURE() << base::ErrorText(problem);
  std::ostringstream out;
  for (const auto& [package, files] : ws.t->PackageFiles) {
    for (const fileDeclaration& file : files) {
      for (const functionDeclaration& fd : file.FunctionDeclarations) {
        const std::string name = fd.Declaration->name->name;
        // Compares addresses: the lookup by name that the other tests depend on must lead to this
        // very declaration. Two functions of one name in translations.go would fail here.
        ASSERT_EQ(ws.Function(name), &fd);
        auto body = ws.t->handleStatementBlock(*fd.Declaration->body);
        // Stops at the first failure, so partial text is never compared with the golden file or
        // written over it.
        ASSERT_EQ(body.err, nullptr) << name << ": " << base::ErrorText(body.err) << "\n" << errorData(body.err);
        out << "func " << name << " ";
        print(out, body.value, 0);
        out << "\n\n";
      }
    }
  }
  base::testing::ExpectGolden(dir + "translations.golden", out.str());
}

// The translated shapes (made-up names, casts of the hidden counters, the
// decoding of runes, the temporaries of a redeclaration, named results) pass
// type inference and verification as the body pass runs them.
TEST(GoStatements, TranslationsVerify) {
  TestWorkspace ws(kPath, readFile("testdata/statements/translations.go"));
  ASSERT_EQ(ws.err, nullptr);
  // This list is kept by hand. A function added to translations.go gets into the golden test by
  // itself, but is verified here only once its name is added.
  for (const std::string name : {"Assign", "OperatorAssign", "IncDec", "DefineFromCall", "CommaOk", "Redeclare", "Var",
                                 "Loops", "RangeSlice", "RangeAssign", "RangeMap", "RangeString",
                                 "Switch", "ElseIf", "IfInit", "Named", "Blank", "Nested", "Blanks", "RangeArrayPointer",
                                 "RangeNested"}) {
    const functionDeclaration* fd = ws.Function(name);
    ASSERT_NE(fd, nullptr) << name;
    transpiler::BodyResult r = ws.t->handleFuncDeclBodies(*fd);
    EXPECT_EQ(r.err, nullptr) << name << ": " << base::ErrorText(r.err) << "\n" << errorData(r.err);
  }
}

// Each unsupported form fails with its error value and the dump of the Go
// statement; the other functions of the file still translate.
TEST(GoStatements, UnsupportedFormsDropOnlyTheirFunction) {
  struct Case {
    // Becomes the name of the generated Go function and the key for finding it again, so it must
    // be unique and a valid identifier.
    std::string name;
    // Pasted behind a single tab; later lines bring their own indentation. It may use the
    // parameters x and m and the package's ch, i and two.
    std::string body;
    ErrorPtr want;
    std::string dump;  // a part of the error's data
  };
  // The snippets must be valid Go, since the workspace has to load before a translation can fail.
  // That is why several end in an assignment such as "x, _ = v, ok": Go rejects local variables
  // that are declared and not used.
  const std::vector<Case> cases = {
      {"Go", "go two(x)", errs::ErrUnknownNodeType, "GoStmt {"},
      {"Defer", "defer two(x)", errs::ErrUnknownNodeType, "DeferStmt {"},
      {"Select", "select {}", errs::ErrUnknownNodeType, "SelectStmt {"},
      {"Send", "ch <- 1", errs::ErrUnknownNodeType, "SendStmt {"},
      {"TypeSwitch", "switch i.(type) {\n\t}", errs::ErrUnknownNodeType, "TypeSwitchStmt {"},
      {"Labelled", "L:\n\tfor {\n\t\tbreak L\n\t}", errs::ErrUnknownNodeType, "LabeledStmt {"},
      {"Goto", "goto L\nL:\n\treturn", errs::ErrUnsupportedNode, "BranchStmt {"},
      {"Const", "const c = 1\n\tx = c", errs::ErrUnknownNode, "DeclStmt {"},
      {"Receive", "<-ch", errs::ErrUnknownNode, "ExprStmt {"},
      {"NoTag", "switch {\n\tcase x > 0:\n\t}", errs::ErrUnknownNodeType, "<nil>"},
      {"AssertOk", "v, ok := i.(int)\n\tx, _ = v, ok", errs::ErrNamesAndValuesHaveDifferentLength,
       "AssignStmt {"},
      {"RangeChannel", "for v := range ch {\n\t\tx = v\n\t}", errs::ErrUnsupportedType, "RangeStmt {"},
      {"VarCommaOk", "var v, ok = m[x]\n\tx, _ = v, ok", errs::ErrNamesAndValuesHaveDifferentLength,
       "DeclStmt {"},
  };
  std::string text = "package p\n\nvar ch chan int\n\nvar i interface{}\n\nfunc two(x int) (int, bool) { return x, true }\n\nfunc Good(x int) int {\n\treturn x + 1\n}\n";
  // The generated functions have no result, so a body may run off its end or use a bare return, as
  // Goto does.
  for (const Case& c : cases) text += "\nfunc " + c.name + "(x int, m map[int]int) {\n\t" + c.body + "\n}\n";
  TestWorkspace ws(kPath, text);
  ASSERT_EQ(ws.err, nullptr);
  for (const Case& c : cases) {
    const functionDeclaration* fd = ws.Function(c.name);
    ASSERT_NE(fd, nullptr) << c.name;
    auto body = ws.t->handleStatementBlock(*fd->Declaration->body);
    ASSERT_NE(body.err, nullptr) << c.name;
    EXPECT_TRUE(errs::ContainsError(body.err, c.want)) << c.name << ": " << base::ErrorText(body.err);
    EXPECT_NE(errorData(body.err).find(c.dump), std::string::npos) << c.name << ": " << errorData(body.err);
    // An error must come without a value, so that no caller picks up a half-built block.
    EXPECT_EQ(body.value, nullptr) << c.name;
  }
  // Through the whole translation: one problem per failing function, with
  // the file as origin; the good function is a symbol, the failing ones not.
  SymbolsAndPackagesResult all = Symbols(testing::TestFrontend(), ws.cache.path(), ws.dir.path(), ws.analyzeProject,
                                         true);
  ASSERT_EQ(all.err, nullptr) << base::ErrorText(all.err);
  for (const Case& c : cases) {
    int found = 0;
    for (const auto& problem : all.problems) {
      const std::string text = base::ErrorText(problem);
      // Several cases share an error value, so the dump is needed to tell them apart. Neither text
      // holds the function's name, so one problem may count for more than one case; the check
      // below therefore asks for at least one.
      if (text.find(base::ErrorText(c.want)) == std::string::npos || text.find(c.dump) == std::string::npos) continue;
      ++found;
      auto record = model::AsAnalyzeProblem(problem);
      ASSERT_NE(record, nullptr);
      ASSERT_NE(record->Origin.File, nullptr);
      EXPECT_EQ(record->Origin.File->Path, "src/example/p/p.go");
    }
    EXPECT_GE(found, 1) << c.name;
  }
  std::set<std::string> symbols;
  for (const auto& [path, file] : all.files) {
    for (const auto& symbol : file->Symbols) symbols.insert(symbol->Symbol->Function->Name);
  }
  EXPECT_TRUE(symbols.count("example/p/Good")) << ::testing::PrintToString(symbols);
  for (const Case& c : cases) EXPECT_FALSE(symbols.count("example/p/" + c.name)) << c.name;

  const functionDeclaration* good = ws.Function("Good");
  ASSERT_NE(good, nullptr);
  // The same transpiler has just failed on the other bodies, so this also shows that those
  // failures left nothing behind that spoils a later function.
  transpiler::BodyResult r = ws.t->handleFuncDeclBodies(*good);
  EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  ASSERT_NE(good->Function->Body, nullptr);
}

// With "=" Go lets any assignable operand stand left of range, here the field s.f. Value puts it
// in the second position and Key in the first, and both must be refused.
TEST(GoStatements, RangeValueOrKeyThatIsNoName) {
  TestWorkspace ws(kPath,
                   "package p\n\ntype S struct{ f int }\n\n"
                   "func Value(xs []int, s S) int {\n\tfor _, s.f = range xs {\n\t}\n\treturn s.f\n}\n\n"
                   "func Key(xs []int, s S) int {\n\tfor s.f = range xs {\n\t}\n\treturn s.f\n}\n");
  ASSERT_EQ(ws.err, nullptr);
  for (const std::string name : {"Value", "Key"}) {
    const functionDeclaration* fd = ws.Function(name);
    ASSERT_NE(fd, nullptr) << name;
    auto body = ws.t->handleStatementBlock(*fd->Declaration->body);
    EXPECT_TRUE(errs::ContainsError(body.err, errs::ErrUnsupportedASTNode)) << name << ": " << base::ErrorText(body.err);
  }
}

// A map of a defined type is ranged over its keys like any map.
TEST(GoStatements, RangeOverDefinedMapTypeWalksKeys) {
  TestWorkspace ws(kPath,
                   "package p\n\ntype Counts map[string]int\n\n"
                   "func Sum(c Counts) int {\n\ts := 0\n\tfor _, v := range c {\n\t\ts += v\n\t}\n\treturn s\n}\n");
  ASSERT_EQ(ws.err, nullptr);
  const functionDeclaration* fd = ws.Function("Sum");
  ASSERT_NE(fd, nullptr);
  auto body = ws.t->handleStatementBlock(*fd->Declaration->body);
  ASSERT_EQ(body.err, nullptr) << base::ErrorText(body.err);
  // The three lists pair up by position: the hidden subcollection has no declared type and starts
  // as the keys of the map, the hidden index is a 64-bit int starting at 0. Matching this fragment
  // alone leaves the rest of the loop free to change.
  EXPECT_NE(body.value->String().find("[@@qmk_subcollection, @@qmk_index], [nil, primitive(int, 64, false)], "
                                      "[keys(@@qmk_collection), 0]"),
            std::string::npos)
      << body.value->String();
}

TEST(GoStatements, AssignOrDefineIdentifier) {
  auto value = std::make_shared<mast::Identifier>();
  value->Name = "v";
  auto defined = assignOrDefineIdentifier(":=", "x", value);
  ASSERT_EQ(defined.err, nullptr);
  // The nil in the second list is the missing type: ":=" names none, so it is left to inference.
  EXPECT_EQ(defined.value->String(), "declaration([x], [nil], [v], public)");
  auto assigned = assignOrDefineIdentifier("=", "x", value);
  ASSERT_EQ(assigned.err, nullptr);
  EXPECT_EQ(assigned.value->String(), "=(x, v)");
  // Compound operators are not accepted here; the function knows no kind of statement for them and
  // must return the error without a node.
  auto other = assignOrDefineIdentifier("+=", "x", value);
  EXPECT_TRUE(errs::ContainsError(other.err, errs::ErrUnknownKind));
  EXPECT_EQ(other.value, nullptr);
}

}  // namespace
}  // namespace quillmark::language::golang::symbol
