// The syntax tree's forms end to end: every form of testdata/forms, loaded by
// the real front-end program, read, and dumped.
#include "language/golang/ast/syntax.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/golden_test.h"
#include "language/golang/ast/frontend.h"
#include "language/golang/ast/load.h"

namespace quillmark::language::golang::ast {
namespace {

namespace fs = std::filesystem;

// The forms package, loaded with types once.
class Forms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string dir = fs::absolute("testdata/forms").string();
    LoadRequest r;
    r.gopath = dir;
    r.packages = {{"forms", {dir + "/forms.go"}}};
    auto [pkgs, err] = Frontend(QUILLMARK_GO_FRONTEND).Load(r);
    ASSERT_EQ(err, nullptr) << err->Message();
    ASSERT_EQ(pkgs.size(), 1u);
    package_ = pkgs[0].release();
  }
  static void TearDownTestSuite() {
    delete package_;
    package_ = nullptr;
  }
  static const File& Tree() { return *package_->syntax.at(0).tree; }

  static inline Package* package_ = nullptr;
};

TEST_F(Forms, ReadAndDumpedAsTheGoldenFileHolds) {
  ASSERT_TRUE(package_->errors.empty()) << package_->errors[0].message;
  base::testing::ExpectGolden("testdata/forms/forms.golden", ReadableAST(Tree()));
}

// Every form the reader models is in the fixture, was read as itself and is
// shown in the dump.
TEST_F(Forms, EveryFormIsReadAndDumped) {
  std::map<NodeKind, int> seen;
  std::vector<const Node*> stack{&Tree()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    ++seen[n->kind];
    ForEachChild(*n, use::Dump, [&](const Node& child) {
      stack.push_back(&child);
      return true;
    });
  }
  std::string dump = ReadableAST(Tree());
  for (std::size_t k = 0; k < kNodeKinds; ++k) {
    auto kind = static_cast<NodeKind>(k);
    std::string name(KindName(kind));
    if (name.starts_with("Other")) continue;
    EXPECT_GT(seen[kind], 0) << name;
    EXPECT_NE(dump.find(name + " {\n"), std::string::npos) << name;
  }
}

// The walk over code reaches every function literal of a function body,
// wherever code may stand, and none inside a type.
TEST_F(Forms, TheCodeWalkReachesEveryFunctionLiteral) {
  auto literals = [](const Node& root, Uses use) {
    int found = 0;
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->kind == NodeKind::FuncLit) ++found;
      ForEachChild(*n, use, [&](const Node& child) {
        stack.push_back(&child);
        return true;
      });
    }
    return found;
  };
  int bodies = 0;
  for (const DeclPtr& d : Tree().decls) {
    const auto* fn = As<FuncDecl>(d.get());
    if (fn == nullptr || fn->body == nullptr) continue;
    ++bodies;
    EXPECT_EQ(literals(*fn->body, use::Code), literals(*fn->body, use::Dump)) << fn->name->name;
  }
  EXPECT_EQ(bodies, 2);
  EXPECT_EQ(literals(*As<FuncDecl>(Tree().decls.at(4).get())->body, use::Code), 20);
}

// A walk stops where its callback says so.
TEST(ForEachChild, StopsWhenTheCallbackSaysSo) {
  BlockStmt block;
  for (int i = 0; i < 3; ++i) block.list.push_back(std::make_unique<EmptyStmt>());
  int calls = 0;
  EXPECT_FALSE(ForEachChild(block, use::Code, [&](const Node&) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(ForEachChild(block, use::Cover, [](const Node&) { return true; }));
  FuncDecl external;  // neither a body nor a name
  EXPECT_TRUE(ForEachChild(external, use::Dump, [](const Node&) { return false; }));
}

}  // namespace
}  // namespace quillmark::language::golang::ast
