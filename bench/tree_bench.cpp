// Tree service benchmark: Compare and Walk over program-model trees of 10,000
// nodes in two shapes, wide (depth 3) and deep (2,000 levels, the nesting
// limit). Prints the time per operation and per node.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "model/ast/depth.h"
#include "model/ast/kinds.h"
#include "model/ast/walk.h"

using namespace quillmark::model::ast;
using Clock = std::chrono::steady_clock;

namespace {

ExpressionPtr ident(int i) {
  auto id = std::make_shared<Identifier>();
  id->Name = "v" + std::to_string(i);
  return id;
}

// 100 blocks of 99 identifiers under one block: 10,001 nodes.
NodePtr wide() {
  auto root = std::make_shared<StatementBlock>();
  int n = 0;
  for (int b = 0; b < 100; ++b) {
    auto block = std::make_shared<StatementBlock>();
    for (int i = 0; i < 99; ++i) block->List.push_back(ident(n++));
    root->List.push_back(block);
  }
  return root;
}

// kMaxNodeDepth-1 nested blocks, each holding four identifiers before the
// next block (the innermost nine): 10,000 nodes, as deep as the nesting limit
// allows (the innermost identifiers are kMaxNodeDepth levels down).
NodePtr deep() {
  std::shared_ptr<StatementBlock> inner;
  int n = 0;
  for (int level = 0; level < kMaxNodeDepth - 1; ++level) {
    auto block = std::make_shared<StatementBlock>();
    for (int i = 0; i < (inner ? 4 : 9); ++i) block->List.push_back(ident(n++));
    if (inner) block->List.push_back(inner);
    inner = block;
  }
  return inner;
}

size_t countNodes(const NodePtr& root) {
  size_t count = 0;
  (void)Walk(root, nullptr, false, [&](Scope*, const NodePtr&) -> std::pair<bool, ErrorPtr> {
    ++count;
    return {true, nullptr};
  });
  return count;
}

// Runs op for at least minSeconds and prints its mean time.
void measure(const char* name, const char* shape, size_t nodes, double minSeconds, const std::function<void()>& op) {
  op();  // warm-up
  long runs = 0;
  auto start = Clock::now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 10; ++i) op();
    runs += 10;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < minSeconds);
  double perOp = elapsed / static_cast<double>(runs);
  std::printf("%-8s %-5s %6zu nodes  %10.1f us/op  %7.1f ns/node  (%ld runs)\n", name, shape, nodes, perOp * 1e6,
              perOp * 1e9 / static_cast<double>(nodes), runs);
}

}  // namespace

int main(int argc, char** argv) {
  double minSeconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  struct Shape {
    const char* name;
    NodePtr (*make)();
  };
  for (const Shape& shape : {Shape{"wide", wide}, Shape{"deep", deep}}) {
    NodePtr a = shape.make();
    NodePtr b = shape.make();  // equal but distinct, so Compare visits every node
    size_t nodes = countNodes(a);
    if (CompareNodes(a, b) != 0) {
      std::fprintf(stderr, "trees of shape %s differ\n", shape.name);
      return 1;
    }
    volatile int sink = 0;
    measure("Compare", shape.name, nodes, minSeconds, [&] { sink = sink + CompareNodes(a, b); });
    measure("Walk", shape.name, nodes, minSeconds, [&] {
      size_t count = 0;
      ErrorPtr err = Walk(a, nullptr, false, [&](Scope*, const NodePtr&) -> std::pair<bool, ErrorPtr> {
        ++count;
        return {true, nullptr};
      });
      if (err != nullptr || count != nodes) std::abort();
    });
  }
  return 0;
}
