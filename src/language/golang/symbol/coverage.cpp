// The coverage structure of a Go function body: the tree of its statements'
// ranges that measured coverage is mapped onto.
#include <string>

#include "language/golang/symbol/internal.h"
#include "language/golang/symbol/transpiler.h"

namespace quillmark::language::golang::symbol {

namespace loc = model::ast::location;


// Hangs the range tree of one child under statement. A null node or a skipped kind adds nothing
// and is no error, so a parent whose children are all skipped keeps an absent list.
ErrorPtr addCoverageStructureOfNodeToStatements(const goast::SourceFile& file, loc::Statement& statement,
                                                const goast::Node* node) {
  if (node == nullptr) return nullptr;
  auto child = coverageStructureOfNode(file, node);
  if (!child.ok()) return child.err;
  if (child.value == nullptr) return nullptr;
  // The list comes into being with its first child; an absent list is what marks a statement as a
  // leaf.
  if (!statement.Statements.has_value()) statement.Statements.emplace();
  statement.Statements->push_back(child.value);
  return nullptr;
}

// Builds the tree by mutual recursion with addCoverageStructureOfNodeToStatements, which appends
// each finished child to its parent. A null result without an error means that the node has no
// range of its own.
base::Result<std::shared_ptr<loc::Statement>> coverageStructureOfNode(const goast::SourceFile& file,
                                                                     const goast::Node* node) {
  if (node == nullptr) return std::shared_ptr<loc::Statement>{};
  auto statement = std::make_shared<loc::Statement>();
  statement->Location = loc::Range{at(file, node->pos), at(file, node->end)};
  auto add = [&](const goast::Node* child) { return addCoverageStructureOfNodeToStatements(file, *statement, child); };

  switch (goast::CoverageOf(node->kind)) {
    case goast::Coverage::Skipped:
      return std::shared_ptr<loc::Statement>{};
    case goast::Coverage::Leaf:
      return statement;
    case goast::Coverage::Nested:
    case goast::Coverage::NestedToBrace: {
      ErrorPtr err;
      // The callback returns false once a child has failed, and err carries that failure out of
      // the walk.
      goast::ForEachChild(*node, goast::use::Cover, [&](const goast::Node& child) {
        err = add(&child);
        return err == nullptr;
      });
      if (err != nullptr) return err;
      // Blocks and if statements end before their closing brace.
      if (goast::CoverageOf(node->kind) == goast::Coverage::NestedToBrace) statement->Location.End.Column--;
      return statement;
    }
    // Unlike a skipped kind, an unsupported one fails, and the error ends the tree of the whole
    // body.
    case goast::Coverage::Unsupported:
      break;
  }
  return base::NewError("coverageStructureOfNode: unknown Go AST node *ast." + std::string(node->Name()));
}

}  // namespace quillmark::language::golang::symbol
