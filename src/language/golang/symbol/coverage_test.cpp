// The coverage structure of Go function bodies.
#include <gtest/gtest.h>

#include "language/golang/symbol/test_workspace.h"
#include "language/golang/symbol/transpiler.h"

namespace quillmark::language::golang::symbol {
namespace {

using testing::TestWorkspace;
namespace loc = model::ast::location;

// "range" for a leaf, "range{child child ...}" otherwise.
std::string Render(const loc::Statement& s) {
  // A present but empty list would show as "range{}", so the text also tells whether a leaf's list
  // is really absent.
  std::string out = s.Location.String();
  if (!s.Statements.has_value()) return out;
  out += "{";
  for (size_t i = 0; i < s.Statements->size(); ++i) out += (i > 0 ? " " : "") + Render(*(*s.Statements)[i]);
  return out + "}";
}

const char* kLoops = R"(package p

type S struct{ items []int }

func Loops(s S, done bool, m map[string]int, items []int) {
	for !done {
		done = true
	}
	for _, x := range s.items {
		_ = x
	}
	for i := 0; i < 3; i++ {
	}
	if done {
		return
	} else {
		done = false
	}
	switch len(m) {
	case 1:
		done = true
	default:
	}
	for done {
	}
	for k := range items {
		_ = k
	}
}

func Empty() {}

func Deferred() {
	defer func() {}()
}
)";

// Compares the whole tree as one string, so a missing, extra or misplaced child shows up along
// with a wrong range. A default clause without statements comes out as a leaf, 22:2-22:10.
TEST(GoCoverage, StatementTree) {
  TestWorkspace ws("src/example/p/p.go", kLoops);
  ASSERT_EQ(ws.err, nullptr);
  const functionDeclaration* f = ws.Function("Loops");
  ASSERT_NE(f, nullptr);
  auto tree = coverageStructureOfNode(*ws.t->File, f->Declaration->body.get());
  ASSERT_TRUE(tree.ok()) << tree.err->Message();
  ASSERT_NE(tree.value, nullptr);
  // Loop conditions (!done, done, i < 3) and ranged operands (s.items,
  // items) are no statements of their own; the key and value names are.
  // Blocks and if statements end at their closing brace.
  EXPECT_EQ(Render(*tree.value),
            "5:59-29:1{"
            "6:2-8:3{6:12-8:2{7:3-7:14}} "
            "9:2-11:3{9:6-9:7 9:9-9:10 9:28-11:2{10:3-10:8}} "
            "12:2-13:3{12:6-12:12 12:21-12:24 12:25-13:2} "
            "14:2-18:2{14:10-16:2{15:3-15:9} 16:9-18:2{17:3-17:15}} "
            "19:2-23:3{19:16-23:2{20:2-21:14{21:3-21:14} 22:2-22:10}} "
            "24:2-25:3{24:11-25:2} "
            "26:2-28:3{26:6-26:7 26:23-28:2{27:3-27:8}}}");
  // The tree must also pass the model's own check, not just look right as text.
  EXPECT_EQ(tree.value->Verify(), nullptr);

  const functionDeclaration* empty = ws.Function("Empty");
  ASSERT_NE(empty, nullptr);
  auto emptyTree = coverageStructureOfNode(*ws.t->File, empty->Declaration->body.get());
  ASSERT_TRUE(emptyTree.ok());
  // The body "{}" covers columns 14 and 15 and so ends at 16; the step back before the closing
  // brace gives 31:15. There are no child braces since the list stays absent.
  EXPECT_EQ(Render(*emptyTree.value), "31:14-31:15");
  EXPECT_EQ(emptyTree.value->Verify(), nullptr);
}

// The body block itself is supported, but its defer statement is not: the child's error must reach
// the caller unchanged, and no partial tree is returned.
TEST(GoCoverage, UnknownStatementFails) {
  TestWorkspace ws("src/example/p/p.go", kLoops);
  ASSERT_EQ(ws.err, nullptr);
  const functionDeclaration* f = ws.Function("Deferred");
  ASSERT_NE(f, nullptr);
  auto tree = coverageStructureOfNode(*ws.t->File, f->Declaration->body.get());
  ASSERT_FALSE(tree.ok());
  EXPECT_EQ(tree.err->Message(), "coverageStructureOfNode: unknown Go AST node *ast.DeferStmt");
}

}  // namespace
}  // namespace quillmark::language::golang::symbol
