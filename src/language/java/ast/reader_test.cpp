// Tests of the reader of the parser program's JSON lines: hand-written lines
// of each record family against golden dumps, the reading rules, the
// failures with their texts, and deep input.
#include "language/java/ast/reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "base/golden_test.h"
#include "language/java/ast/dump.h"

namespace quillmark::language::java::ast {
namespace {

// Builds the parser's output lines as text, reads them with FastJSONUnmarshal, and checks the
// dump, the error text or the shape of the tree. The string helpers nest: node makes one record,
// lineWithMembers puts members into a complete unit, and lineWithField puts a type or an
// initializer into a field of that unit, so a case varies one spot. fieldDeclarator leads back to
// that spot in the tree. Lines from the fixture files serve the goldens, the check for coverage of
// record kinds and the random mutations, while generated chains and nestings test the depth limit.
std::string readText(const std::string& path) {
  // Binary mode keeps carriage returns as they are. A file that cannot be opened gives an empty
  // text, which the reader takes as no files and no error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A range object of the parser program's form.
const std::string R = R"({"beginLine":1,"beginColumn":1,"endLine":1,"endColumn":9})";
// The reader looks records up by what follows the last dot, so cases that write their class by
// hand get by with short prefixes such as "x." or "a.".
const std::string P = "com.github.javaparser.ast.";

// The rest is raw JSON members without the braces. When it is empty no comma is added, since a
// trailing comma would make the line malformed.
std::string node(const std::string& cls, const std::string& rest = "") {
  return R"({"!":")" + P + cls + R"(","range":)" + R + (rest.empty() ? "" : "," + rest) + "}";
}
// One output line whose unit declares class A with the given members.
std::string lineWithMembers(const std::string& members) {
  // The members may be any JSON value, which lets a test pass "{}" where an array belongs. The
  // class has no name; an absent child record is no error for the reader and stays null.
  return R"({"filename":"A.java","contents":)" +
         node("CompilationUnit", R"("types":[)" + node("body.ClassOrInterfaceDeclaration", R"("members":)" + members) +
                                     "]") +
         "}";
}
// One output line with a field "f" of the given type and initializer
// (either may be empty).
std::string lineWithField(const std::string& type, const std::string& initializer) {
  // The name carries no "!": this field has a fixed record type, so the reader does not dispatch
  // on a class.
  std::string declarator = R"("name":{"range":)" + R + R"(,"identifier":"f"})";
  // An empty argument leaves its key out altogether, which the reader treats differently from a
  // key with the value null.
  if (!type.empty()) declarator += R"(,"type":)" + type;
  if (!initializer.empty()) declarator += R"(,"initializer":)" + initializer;
  return lineWithMembers("[" + node("body.FieldDeclaration", R"("variables":[)" + node("body.VariableDeclarator", declarator) +
                                                                   "]") +
                         "]");
}

// The field's declarator of a unit read from lineWithField.
const VariableDeclarator& fieldDeclarator(const File& file) {
  // The returned reference points into the tree, so the file must outlive it. The calls to at
  // throw when a list is empty.
  const auto* cls = As<ClassOrInterfaceDeclaration>(file.Content->Types.at(0).get());
  const auto* field = As<FieldDeclaration>(cls->Members.at(0).get());
  return *field->Variables.at(0);
}

TEST(JavaReader, RecordFamiliesAgainstGoldenDumps) {
  for (const char* family : {"declarations", "expressions", "statements", "types", "module"}) {
    SCOPED_TRACE(family);
    auto files = FastJSONUnmarshal(readText(std::string("testdata/") + family + ".jsonl"));
    ASSERT_EQ(files.err, nullptr) << base::ErrorText(files.err);
    base::testing::ExpectGolden(std::string("testdata/") + family + ".golden", Dump(files.value));
  }
}

// A record kind missing from the fixtures would also be missing from the golden dumps, so a new
// kind needs a fixture line to pass here.
TEST(JavaReader, FixturesHoldEveryRecordTheParserPrints) {
  std::set<Kind> seen;
  std::vector<NodePtr> stack;
  for (const char* family : {"declarations", "expressions", "statements", "types", "module"}) {
    auto files = FastJSONUnmarshal(readText(std::string("testdata/") + family + ".jsonl"));
    ASSERT_EQ(files.err, nullptr);
    for (const auto& f : files.value) stack.push_back(f->Content);
  }
  // Walks the trees with a stack of its own instead of recursion. The order of visits does not
  // matter, as only the set of kinds is kept.
  while (!stack.empty()) {
    NodePtr n = stack.back();
    stack.pop_back();
    seen.insert(n->kind);
    ForEachChild(*n, [&](std::string_view, std::ptrdiff_t, const NodePtr& child) { stack.push_back(child); });
  }
  std::vector<std::string_view> missing;
  // Takes UnknownType as the last value of Kind; a kind placed after it would not be checked.
  for (int k = 0; k <= static_cast<int>(Kind::UnknownType); ++k) {
    const Kind kind = static_cast<Kind>(k);
    if (kind != Kind::NewLine && kind != Kind::ImplicitDeclaration && !seen.contains(kind)) {
      missing.push_back(KindName(kind));
    }
  }
  // The message is evaluated only when the check fails, so front is not called on an empty list.
  EXPECT_TRUE(missing.empty()) << "missing " << missing.size() << ", first " << missing.front();
}

// Every value of the fixtures replaced, one at a time at random, by values of
// other JSON types: the reader answers with a tree or an error, never a crash
// (the sanitizers watch), and a tree it gives can be dumped and walked.
TEST(JavaReader, MutatedLinesNeverCrash) {
  std::vector<nlohmann::json> lines;
  for (const char* family : {"declarations", "expressions", "statements", "types", "module"}) {
    std::istringstream in(readText(std::string("testdata/") + family + ".jsonl"));
    // Each fixture line is parsed by itself, and a blank line in a fixture would throw here.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  }
  // Covers each JSON type, and adds the edge values -1, the empty string, the empty containers and
  // an array whose single element is null.
  const nlohmann::json replacements[] = {nullptr, 42, -1, 1.5, "x", "", true, nlohmann::json::object(),
                                         nlohmann::json::array(), nlohmann::json::array({nullptr})};
  // The fixed seed gives the same sequence on each run, so a failure can be repeated. Taking
  // remainders avoids the standard distributions, whose results may differ between libraries.
  std::mt19937 random(42);
  int trees = 0;
  int errors = 0;
  for (int round = 0; round < 200; ++round) {
    // A copy, so the mutations of one round do not carry over into the next.
    nlohmann::json line = lines[random() % lines.size()];
    // Walk down to a random value, then replace it.
    nlohmann::json* at = &line;
    for (;;) {
      // The walk ends at a value without children, or at any level with a chance of one in six.
      // That includes the first level, where the whole line is replaced.
      if ((!at->is_object() && !at->is_array()) || at->empty() || random() % 6 == 0) break;
      auto it = at->begin();
      std::advance(it, static_cast<long>(random() % at->size()));
      at = &*it;
    }
    *at = replacements[random() % std::size(replacements)];
    // Without an indent argument dump writes everything on one line, which the line-based reader
    // needs.
    auto files = FastJSONUnmarshal(line.dump());
    if (files.err != nullptr) {
      ++errors;
      continue;
    }
    ++trees;
    for (const auto& f : files.value) {
      EXPECT_FALSE(Dump(*f).empty());
      // Visits the direct children with a callback that does nothing; the visit itself is the
      // test.
      if (f->Content != nullptr) ForEachChild(*f->Content, [](std::string_view, std::ptrdiff_t, const NodePtr&) {});
    }
  }
  // Both outcomes are met, so the mutations reach the readers' rules.
  EXPECT_GT(trees, 20) << errors;
  EXPECT_GT(errors, 20) << trees;
}

TEST(JavaReader, LinesInOrderWithBlankAndCRLFLines) {
  const std::string a = lineWithMembers("[]");
  std::string b = a;
  // The first "A.java" in the line is the value of "filename", and the new name has the same
  // length of 6.
  b.replace(b.find("A.java"), 6, "B.java");
  // The input starts with an empty line, ends its records with CRLF and has a line of two spaces
  // between them; none of these may add a file or an error.
  auto files = FastJSONUnmarshal("\n" + a + "\r\n  \n" + b + "\r\n");
  ASSERT_EQ(files.err, nullptr) << base::ErrorText(files.err);
  ASSERT_EQ(files.value.size(), 2u);
  EXPECT_EQ(files.value[0]->FileName, "A.java");
  EXPECT_EQ(files.value[1]->FileName, "B.java");
  // A file read among others must give the same tree as the same line read alone.
  EXPECT_EQ(Dump(*files.value[0]), Dump(*FastJSONUnmarshal(a).value.at(0)));

  // Text made of blanks alone is a valid output without files, not a failure.
  for (const char* text : {"", "\n", "\n\n  \n", " \r\n"}) {
    auto none = FastJSONUnmarshal(text);
    ASSERT_EQ(none.err, nullptr) << text;
    EXPECT_TRUE(none.value.empty()) << text;
  }
}

// What the rules of reading make of small inputs that are no errors: the dump
// of the field declarator.
TEST(JavaReader, ReadingRules) {
  const std::string type = "type.ClassOrInterfaceType";
  const std::string name = R"("name":{"range":)" + R + R"(,"identifier":"L"})";
  struct Case {
    const char* what;
    std::string line;
    std::string want;
  };
  // The dump of a declarator with a name and nothing else. The Type is dumped before the Name, so
  // the cases with a type write the first line themselves and append head from its second line on.
  const std::string head = "VariableDeclarator 1:1-1:9\n  Name: SimpleName 1:1-1:9 Identifier=\"f\"\n";
  // The first three cases separate an absent "typeArguments" from a present one: [] and null both
  // give a present, empty list, because the reader creates the list as soon as the key exists. The
  // dump shows "TypeArguments: []" for these and no such line for the absent key. The anonymous
  // class body follows the same rule.
  const Case cases[] = {
      {"diamond: present and empty", lineWithField(node(type, name + R"(,"typeArguments":[])"), ""),
       "VariableDeclarator 1:1-1:9\n  Type: ClassOrInterfaceType 1:1-1:9\n    Name: SimpleName 1:1-1:9 "
       "Identifier=\"L\"\n    TypeArguments: []\n" +
           head.substr(head.find('\n') + 1)},
      {"type arguments null: present and empty", lineWithField(node(type, name + R"(,"typeArguments":null)"), ""),
       "VariableDeclarator 1:1-1:9\n  Type: ClassOrInterfaceType 1:1-1:9\n    Name: SimpleName 1:1-1:9 "
       "Identifier=\"L\"\n    TypeArguments: []\n" +
           head.substr(head.find('\n') + 1)},
      {"no type arguments: absent", lineWithField(node(type, name), ""),
       "VariableDeclarator 1:1-1:9\n  Type: ClassOrInterfaceType 1:1-1:9\n    Name: SimpleName 1:1-1:9 "
       "Identifier=\"L\"\n" +
           head.substr(head.find('\n') + 1)},
      {"empty anonymous class body stays present",
       lineWithField("", node("expr.ObjectCreationExpr", R"("type":)" + node(type, name) + R"(,"anonymousClassBody":[])")),
       head + "  Initializer: ObjectCreationExpr 1:1-1:9\n    Type: ClassOrInterfaceType 1:1-1:9\n      Name: "
              "SimpleName 1:1-1:9 Identifier=\"L\"\n    AnonymousClassBody: []\n"},
      {"no anonymous class body: absent",
       lineWithField("", node("expr.ObjectCreationExpr", R"("type":)" + node(type, name))),
       head + "  Initializer: ObjectCreationExpr 1:1-1:9\n    Type: ClassOrInterfaceType 1:1-1:9\n      Name: "
              "SimpleName 1:1-1:9 Identifier=\"L\"\n"},
      {"unknown type without range", lineWithField(R"({"!":")" + P + R"(type.UnknownType"})", ""),
       "VariableDeclarator 1:1-1:9\n  Type: UnknownType\n" + head.substr(head.find('\n') + 1)},
      {"the string true is false; comments and stray keys are ignored",
       lineWithField("", node("expr.BooleanLiteralExpr",
                              R"("value":"true","comment":{"!":"x.LineComment","content":"c"},"other":1)")),
       head + "  Initializer: BooleanLiteralExpr 1:1-1:9\n"},
      {"a directly read child's \"!\" is not looked at",
       lineWithField(node("type.ClassOrInterfaceType", R"("name":{"!":"x.Bogus","range":)" + R +
                                                           R"(,"identifier":""})"),
                     ""),
       "VariableDeclarator 1:1-1:9\n  Type: ClassOrInterfaceType 1:1-1:9\n    Name: SimpleName 1:1-1:9 "
       "Identifier=\"\"\n" +
           head.substr(head.find('\n') + 1)},
      {"escapes resolved, texts copied",
       lineWithField("", node("expr.StringLiteralExpr", R"("value":"a\"\u00fc\\n")")),
       head + "  Initializer: StringLiteralExpr 1:1-1:9 Value=\"a\\\"ü\\\\n\"\n"},
      {"absent enumeration stays unset", lineWithField("", node("expr.UnaryExpr", R"("expression":)" + node("expr.NullLiteralExpr"))),
       head + "  Initializer: UnaryExpr 1:1-1:9\n    Expression: NullLiteralExpr 1:1-1:9\n"},
      {"a large line number", lineWithField("", R"({"!":"x.NullLiteralExpr","range":{"beginLine":9223372036854775807,"beginColumn":1,"endLine":1,"endColumn":1}})"),
       head + "  Initializer: NullLiteralExpr 9223372036854775807:1-1:1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto files = FastJSONUnmarshal(c.line);
    ASSERT_EQ(files.err, nullptr) << base::ErrorText(files.err);
    // Just the declarator is dumped, so the expected texts need not repeat the unit, class and
    // field around it.
    EXPECT_EQ(Dump(fieldDeclarator(*files.value.at(0))), c.want);
  }

  // A members value that is no array: no members, no error.
  auto objectMembers = FastJSONUnmarshal(lineWithMembers("{}"));
  ASSERT_EQ(objectMembers.err, nullptr);
  EXPECT_TRUE(As<ClassOrInterfaceDeclaration>(objectMembers.value[0]->Content->Types[0].get())->Members.empty());
  // Keys in any order; "PUBLIC" is public.
  auto modifier = FastJSONUnmarshal(lineWithMembers(
      R"([{"modifiers":[{"keyword":"PUBLIC","range":)" + R + R"(}],"range":)" + R + R"(,"!":"a.InitializerDeclaration","isStatic":true}])"));
  ASSERT_EQ(modifier.err, nullptr) << base::ErrorText(modifier.err);
  EXPECT_EQ(Dump(*As<ClassOrInterfaceDeclaration>(modifier.value[0]->Content->Types[0].get())->Members[0]),
            "InitializerDeclaration 1:1-1:9 IsStatic=true\n");
}

TEST(JavaReader, FailuresAndTheirTexts) {
  const std::string cu = node("CompilationUnit");
  const std::string name = R"("name":{"range":)" + R + R"(,"identifier":"L"})";
  // The range is read before the fields of a record, so a literal without fields is enough to
  // reach the range checks.
  auto withRange = [](const std::string& range) {
    return lineWithField("", R"({"!":"x.NullLiteralExpr","range":)" + range + "}");
  };
  struct Case {
    std::string line;
    std::string want;
  };
  // The reader stops at the first failure, so each line gives one text. "filename" is checked
  // before "contents", and a record's range before its fields. A range of [] has no keys, so
  // beginLine, the first one looked up, is named. 18446744073709551615 is 2^64 - 1, which JSON can
  // hold but 64 signed bits cannot. A class without a dot is unknown even when its name matches a
  // record, and so is NewLine, which the parser program does not print.
  const Case cases[] = {
      {R"({"filename":42,"contents":)" + cu + "}", "cannot parse filename"},
      {R"({"contents":)" + cu + "}", "cannot parse filename"},
      {R"({"filename":"A.java"})", "cannot parse contents"},
      {R"({"filename":"A.java","contents":{}})", "cannot parse range"},
      {withRange(R"({"beginLine":0,"beginColumn":1,"endLine":1,"endColumn":1})"), "cannot parse beginLine"},
      {withRange(R"({"beginLine":1,"beginColumn":1.5,"endLine":1,"endColumn":1})"), "cannot parse beginColumn"},
      {withRange(R"({"beginLine":-3,"beginColumn":1,"endLine":1,"endColumn":1})"), "cannot parse beginLine"},
      {withRange(R"({"beginLine":1,"beginColumn":1,"endLine":1,"endColumn":-1})"), "cannot parse endColumn"},
      {withRange(R"({"beginLine":1,"beginColumn":1,"endLine":"1","endColumn":1})"), "cannot parse endLine"},
      {withRange(R"({"beginLine":1,"beginColumn":1,"endLine":18446744073709551615,"endColumn":1})"),
       "cannot parse endLine"},
      {withRange("[]"), "cannot parse beginLine"},
      {lineWithField("", R"({"!":"a.b.FooExpr"})"), R"(unknown Expression "a.b.FooExpr")"},
      {lineWithField("", R"({"!":"NameExpr"})"), R"(unknown Expression "NameExpr")"},
      {lineWithField("", R"({"!":"a.NewLine"})"), R"(unknown Expression "a.NewLine")"},
      {lineWithField("", R"({"!":"a.\"Q\"\n"})"), R"(unknown Expression "a.\"Q\"\n")"},
      {lineWithField("", "{}"), "type key does not exist for Expression"},
      {lineWithField("", "null"), "type key does not exist for Expression"},
      {lineWithField("", R"({"!":7})"), "type key does not exist for Expression"},
      {lineWithField("", node("expr.NameExpr", R"("name":null)")), "cannot parse range"},
      {lineWithField("", node("expr.NameExpr", R"("name":{"range":)" + R + "}")), "cannot parse identifier"},
      {lineWithField("", node("expr.IntegerLiteralExpr", R"("value":42)")), "cannot parse value"},
      {lineWithField("", node("expr.MethodReferenceExpr")), "cannot parse identifier"},
      {lineWithField("", R"({"!":"x.NullLiteralExpr"})"), "cannot parse range"},
      {lineWithField(R"({"!":"x.VoidType"})", ""), "cannot parse range"},
      {lineWithField("", node("expr.UnaryExpr", R"("operator":"NEGATE")")), R"(unknown UnaryExprOperator "NEGATE")"},
      {lineWithField("", node("expr.BinaryExpr", R"("operator":"plus")")), R"(unknown BinaryExprOperator "plus")"},
      {lineWithField("", node("expr.AssignExpr", R"("operator":"=")")), R"(unknown AssignExprOperator "=")"},
      {lineWithField("", node("expr.AssignExpr", R"("operator":null)")),
       "cannot read AssignExprOperator: expected a JSON string, got null"},
      {lineWithMembers(R"([)" + node("body.FieldDeclaration", R"("modifiers":[)" + node("Modifier", R"("keyword":"public")") +
                                                                 "]") +
                       "]"),
       R"(unknown ModifierKeyword "public")"},
      {lineWithField(node("type.PrimitiveType", R"("type":"int")"), ""), R"(unknown PrimitiveTypePrimitive "int")"},
      {lineWithField(node("type.ArrayType", R"("origin":"BRACKETS")"), ""), R"(unknown ArrayTypeOrigin "BRACKETS")"},
      {lineWithField("", node("expr.SwitchExpr", R"("entries":[)" + node("stmt.SwitchEntry", R"("type":"ARROW")") + "]")),
       R"(unknown SwitchEntryType "ARROW")"},
      // A primitive type where a reference type is read.
      {lineWithField("", node("expr.InstanceOfExpr", R"("type":)" + node("type.PrimitiveType"))),
       R"(unknown ReferenceType "com.github.javaparser.ast.type.PrimitiveType")"},
      {lineWithField(node("type.UnionType", R"("elements":[)" + node("type.VoidType") + "]"), ""),
       R"(unknown ReferenceType "com.github.javaparser.ast.type.VoidType")"},
      // An expression among the members.
      {lineWithMembers("[" + node("expr.NameExpr", name) + "]"),
       R"(unknown BodyDeclaration "com.github.javaparser.ast.expr.NameExpr")"},
      {R"({"filename":"A.java","contents":)" + node("CompilationUnit", R"("types":[)" + node("body.MethodDeclaration") + "]") +
           "}",
       R"(unknown TypeDeclaration "com.github.javaparser.ast.body.MethodDeclaration")"},
      {R"({"filename":"A.java","contents":)" + node("CompilationUnit", R"("module":)" + node("modules.ModuleDeclaration",
           R"("directives":[)" + node("stmt.EmptyStmt") + "]")) + "}",
       R"(unknown ModuleDirective "com.github.javaparser.ast.stmt.EmptyStmt")"},
      {lineWithField("", node("expr.LambdaExpr", R"("body":)" + node("expr.NullLiteralExpr"))),
       R"(unknown Statement "com.github.javaparser.ast.expr.NullLiteralExpr")"},
      {lineWithField(node("type.ClassOrInterfaceType", R"("typeArguments":[)" + node("expr.NullLiteralExpr") + "]"), ""),
       R"(unknown Type "com.github.javaparser.ast.expr.NullLiteralExpr")"},
  };
  for (const auto& c : cases) {
    auto files = FastJSONUnmarshal(c.line);
    ASSERT_NE(files.err, nullptr) << c.line;
    // Compares the whole message, so the reader must return its text without a prefix or wrapping.
    EXPECT_EQ(files.err->Message(), c.want) << c.line;
    EXPECT_TRUE(files.value.empty());
  }
}

TEST(JavaReader, AnnotationDispatch) {
  // NameExpr is a known record and an Expression, yet no AnnotationExpr. The dispatch checks the
  // interface as well as the name, and reports both mistakes with the same "unknown" text.
  auto files = FastJSONUnmarshal(
      lineWithMembers("[" + node("body.FieldDeclaration", R"("annotations":[)" + node("expr.NameExpr") + "]") + "]"));
  ASSERT_NE(files.err, nullptr);
  EXPECT_EQ(files.err->Message(), R"(unknown AnnotationExpr "com.github.javaparser.ast.expr.NameExpr")");
}

TEST(JavaReader, AMalformedLineGivesItsErrorAlone) {
  const std::string good = lineWithMembers("[]");
  // The middle line breaks off after a comma. Lines are cut before they are parsed, so the
  // following line cannot complete it.
  auto files = FastJSONUnmarshal(good + "\n{\"filename\": \"B.java\", \n" + good + "\n");
  ASSERT_NE(files.err, nullptr);
  // The first line was read without error, but its file is dropped once a later line fails.
  EXPECT_TRUE(files.value.empty());
  // The rest of the message comes from the JSON library, so only its fixed part is looked for.
  EXPECT_NE(files.err->Message().find("parse error"), std::string::npos) << files.err->Message();
  // Two values on one line are no line of the output either.
  auto two = FastJSONUnmarshal(good + " " + good);
  // The parser demands that a line holds one value and nothing after it but blanks.
  ASSERT_NE(two.err, nullptr);
  EXPECT_TRUE(two.value.empty());
}

// A left-leaning chain of n terms: ((x + x) + x) + ... .
std::string concatenation(int n) {
  // The same leaf serves as the innermost left operand and as each right operand.
  std::string left = node("expr.NameExpr", R"("name":{"range":)" + R + R"(,"identifier":"x"})");
  const std::string right = left;
  std::string open, close;
  // Starts at 1 because n terms need n - 1 operators: for n = 3 two records are opened around the
  // first x, and each closing adds one more x.
  for (int i = 1; i < n; ++i) {
    open += R"({"!":"x.BinaryExpr","range":)" + R + R"(,"operator":"PLUS","left":)";
    close += R"(,"right":)" + right + "}";
  }
  // The closings are the same text, so their order does not matter.
  return open + left + close;
}

TEST(JavaReader, LongConcatenationsAreReadAndFreedWithoutRecursion) {
  // 5000 terms lie far above kMaxReadDepth, so this passes only if the chain counts as a single
  // level.
  auto files = FastJSONUnmarshal(lineWithField("", concatenation(5000)));
  ASSERT_EQ(files.err, nullptr) << base::ErrorText(files.err);
  const Expression* e = fieldDeclarator(*files.value[0]).Initializer.get();
  // Starts at 1 for the innermost leaf, which is no BinaryExpr. The 4999 operators on the way down
  // bring the count to 5000.
  int terms = 1;
  while (const auto* b = As<BinaryExpr>(e)) {
    ASSERT_NE(b->Right, nullptr);
    ASSERT_EQ(b->Operator, BinaryExprOperator::Plus);
    e = b->Left.get();
    ++terms;
  }
  EXPECT_EQ(terms, 5000);
  EXPECT_EQ(e->kind, Kind::NameExpr);

  // A failure inside the chain is reported like any other.
  std::string bad = concatenation(300);
  // The records open from the outside in and the right operands hold no operator, so the last
  // "PLUS" in the text belongs to the innermost record. Its fields are read first, and the error
  // must come back out through the whole chain.
  bad.replace(bad.rfind("PLUS"), 4, "PLUS!");
  auto failed = FastJSONUnmarshal(lineWithField("", bad));
  ASSERT_NE(failed.err, nullptr);
  EXPECT_EQ(failed.err->Message(), R"(unknown BinaryExprOperator "PLUS!")");
}

TEST(JavaReader, OtherNestingIsLimited) {
  // The line's unit, class, field and declarator take four levels.
  auto nested = [](int depth) {
    std::string open;
    // Opens depth - 1 enclosing records around one literal, so depth counts the literal too. The
    // same number of braces closes them.
    for (int i = 1; i < depth; ++i) open += R"({"!":"x.EnclosedExpr","range":)" + R + R"(,"inner":)";
    return lineWithField("", open + node("expr.NullLiteralExpr") + std::string(depth - 1, '}'));
  };
  // 1996 nested records and the 4 around them make exactly 2000, the deepest level still accepted.
  auto deepest = FastJSONUnmarshal(nested(kMaxReadDepth - 4));
  ASSERT_EQ(deepest.err, nullptr) << base::ErrorText(deepest.err);
  // One record more makes 2001 and must fail.
  auto tooDeep = FastJSONUnmarshal(nested(kMaxReadDepth - 3));
  ASSERT_NE(tooDeep.err, nullptr);
  // The number is written out here, so a change of kMaxReadDepth has to be carried into this text
  // and the one below.
  EXPECT_EQ(tooDeep.err->Message(), "syntax tree nested deeper than 2000 levels");
  // Reading stops at level 2001 however deep the line goes on, so the message is the same. The
  // JSON parser, in contrast, has to take in the full depth first.
  auto farTooDeep = FastJSONUnmarshal(nested(20000));
  ASSERT_NE(farTooDeep.err, nullptr);
  EXPECT_EQ(farTooDeep.err->Message(), "syntax tree nested deeper than 2000 levels");
}

}  // namespace
}  // namespace quillmark::language::java::ast
