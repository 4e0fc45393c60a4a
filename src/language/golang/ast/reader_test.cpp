// The reader on hand-written front-end output: texts, positions and malformed input.
#include "language/golang/ast/reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quillmark::language::golang::ast {
namespace {

// Covers both JSON forms: empty, plain and valid multi-byte text stay strings, while a lone 0xff,
// a cut-off sequence and the run of all 256 byte values need base64. The last three have lengths
// that leave one or two padding characters to strip.
TEST(Text, EveryByteSurvivesTheJSONForm) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  for (std::string text : {std::string(), std::string("plain"), std::string("\xff"), std::string("a\xc3"),
                           std::string("\xe2\x82\xac ok"), all}) {
    nlohmann::json j = TextToJSON(text);
    // The form must also survive a dump and parse of the whole document.
    auto [back, err] = ReadText(nlohmann::json::parse(j.dump()));
    ASSERT_EQ(err, nullptr);
    EXPECT_EQ(back, text);
  }
  EXPECT_TRUE(TextToJSON("ok").is_string());
  EXPECT_TRUE(TextToJSON("\xff").is_object());
}

// Both tables have one entry, so 0 is the only id in range. The malformed-input test edits this
// text by searching for exact pieces of it, so a change in spacing or key order here can break
// those searches.
constexpr const char* kPackage = R"({"path":"p","name":"p","typed":true,"files":["/w/p.go"],"errors":[],
 "syntax":[{"name":"/w/p.go","size":22,"lines":[0,10,11],
  "tree":{"k":"File","pos":0,"end":21,"Package":0,"Name":{"k":"Ident","pos":8,"end":9,"Name":"p"},
   "Decls":[{"k":"GenDecl","pos":11,"end":21,"Tok":"var","TokPos":11,"Lparen":-1,"Rparen":-1,
    "Specs":[{"k":"ValueSpec","pos":15,"end":21,"Names":[{"k":"Ident","pos":15,"end":16,"Name":"x","obj":0,"def":true}],
     "Type":null,"Values":[{"k":"BadExpr","pos":19,"end":21,"type":0,"mode":"value"}]}]}],"Comments":null}}],
 "objects":[{"kind":"var","name":"x","pkg":"p","pkgname":"p","type":0}],
 "types":[{"kind":"basic","name":"int"}]})";

// BadExpr is not a modelled form, so it reaches the reader's fallback. The test checks that the
// fallback keeps the name, position and type id, and that ids lead to the right table entries.
TEST(ReadPackage, UnknownFormsKeepTheirNameAndPositions) {
  auto [p, err] = ReadPackage(kPackage);
  ASSERT_EQ(err, nullptr) << err->Message();
  const auto& spec = *As<ValueSpec>(As<GenDecl>(p->syntax[0].tree->decls[0].get())->specs[0].get());
  const Expr& bad = *spec.values[0];
  EXPECT_EQ(bad.kind, NodeKind::OtherExpr);
  EXPECT_EQ(bad.Name(), "BadExpr");
  EXPECT_EQ(bad.pos, 19);
  EXPECT_EQ(p->TypeOf(bad)->name, "int");
  EXPECT_EQ(p->ObjectOf(*spec.names[0])->name, "x");
  EXPECT_TRUE(spec.names[0]->defines);
}

TEST(SourceFile, PositionsCountLinesAndByteColumnsFromOne) {
  SourceFile f;
  f.size = 22;
  f.line_starts = {0, 10, 11};
  struct Case {
    Offset offset;
    int line, column;
  } cases[] = {{0, 1, 1}, {9, 1, 10}, {10, 2, 1}, {11, 3, 1}, {22, 3, 12}, {NoPos, 0, 0}, {23, 0, 0}};
  for (const Case& c : cases) {
    LineColumn lc = f.Position(c.offset);
    EXPECT_EQ(lc.line, c.line) << c.offset;
    EXPECT_EQ(lc.column, c.column) << c.offset;
  }
}

TEST(ReadPackage, MalformedOutputIsAnErrorNotACrash) {
  std::string good = kPackage;
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    // Replaces the first match only, so the search text must pick out its place: "type":0 is
    // followed by "mode" to hit the expression and not the object.
    std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  // The cases fail at different stages. Object id 1 and type id 7 are accepted while reading and
  // refused against the one-entry tables, -5 is refused at once for being below NoId, and "!!"
  // fails because its length is not a multiple of four.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"not JSON", "{\"path\":"},
      {"object id past the table", replace("\"obj\":0", "\"obj\":1")},
      {"type id past the table", replace("\"type\":0,\"mode\"", "\"type\":7,\"mode\"")},
      {"negative id", replace("\"obj\":0", "\"obj\":-5")},
      {"wrong node where an identifier is required", replace("{\"k\":\"Ident\",\"pos\":8", "{\"k\":\"BasicLit\",\"pos\":8")},
      {"unknown form outside expressions, statements and declarations",
       replace("{\"k\":\"ValueSpec\"", "{\"k\":\"Mystery\"")},
      {"bad base64", replace("\"name\":\"p\"", "\"name\":{\"base64\":\"!!\"}")},
      {"string where a number is required", replace("\"pos\":19", "\"pos\":\"19\"")},
      {"unknown mode", replace("\"mode\":\"value\"", "\"mode\":\"weird\"")},
  };
  for (const Case& c : cases) {
    auto [p, err] = ReadPackage(c.text);
    // A failure must give an error and no package, not a partly filled one.
    EXPECT_NE(err, nullptr) << c.name;
    EXPECT_EQ(p, nullptr) << c.name;
  }
}

// A file nested deeper than the bound is a parse error of that file: its
// package comes without syntax, the load goes on.
TEST(ReadPackage, NestingBeyondTheBoundLeavesThePackageOut) {
  // The file, declaration, spec and innermost identifier add four levels to the parentheses. A
  // depth of 1990 therefore makes 1994 levels, within the bound of 2000, and 2001 makes 2005,
  // beyond it.
  auto nested = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += R"({"k":"ParenExpr","pos":0,"end":1,"X":)";
      close += "}";
    }
    return std::string(R"({"path":"p","syntax":[{"name":"f","tree":{"k":"File","Decls":[{"k":"GenDecl","Specs":[)"
                       R"({"k":"ValueSpec","Values":[)") +
           open + R"({"k":"Ident","Name":"x"})" + close + "]}]}]}}]}";
  };
  auto [shallow, err] = ReadPackage(nested(1990));  // just inside the bound: must not exhaust the stack
  EXPECT_EQ(err, nullptr) << err->Message();
  auto [deep, deep_err] = ReadPackage(nested(2001));
  // The call itself succeeds; the problem is reported in the package's own error list.
  ASSERT_EQ(deep_err, nullptr) << deep_err->Message();
  EXPECT_EQ(deep->path, "p");
  EXPECT_TRUE(deep->syntax.empty());
  ASSERT_EQ(deep->errors.size(), 1u);
  EXPECT_EQ(deep->errors[0].kind, LoadError::Kind::Parse);
  EXPECT_EQ(deep->errors[0].file, "f");
  EXPECT_EQ(deep->errors[0].message, "syntax tree nested deeper than 2000 levels");
}

// The chain is nested in X, the left operand, which the reader follows in a loop. It takes up one
// level below the spec, and its operands one more, whatever its length.
TEST(ReadPackage, LongOperatorChainsTakeNoDepth) {
  // Ten times the nesting bound, as in a generated constant table.
  constexpr int kLinks = 20000;
  std::string open, close;
  // The opening parts run from the outermost node inwards and the closing parts from the innermost
  // outwards, so every link gets its own Y after its X.
  for (int i = 0; i < kLinks; ++i) {
    open += R"({"k":"BinaryExpr","pos":0,"end":9,"Op":"+","X":)";
    close += R"(,"Y":{"k":"BasicLit","Kind":"STRING","Value":"\"a\""}})";
  }
  std::string line = std::string(R"({"path":"p","syntax":[{"name":"f","tree":{"k":"File","Decls":[{"k":"GenDecl","Specs":[)"
                                 R"({"k":"ValueSpec","Values":[)") +
                     open + R"({"k":"Ident","Name":"x"})" + close + "]}]}]}}]}";
  auto [pkg, err] = ReadPackage(line);
  ASSERT_EQ(err, nullptr) << err->Message();
  const auto* spec = As<ValueSpec>(As<GenDecl>(pkg->syntax.at(0).tree->decls.at(0).get())->specs.at(0).get());
  const Expr* e = spec->values.at(0).get();
  int links = 0;
  // Walks down the left operands with a loop, since recursion over 20000 links could itself
  // exhaust the stack. Checking y on each link shows that the right operands were read along the
  // whole chain, and the count that no link was lost.
  while (const auto* b = As<BinaryExpr>(e)) {
    ASSERT_NE(As<BasicLit>(b->y.get()), nullptr);
    e = b->x.get();
    ++links;
  }
  EXPECT_EQ(links, kLinks);
  ASSERT_NE(As<Ident>(e), nullptr);
  // Destroying the package must not recurse along the chain either.
  pkg.reset();
}

}  // namespace
}  // namespace quillmark::language::golang::ast
