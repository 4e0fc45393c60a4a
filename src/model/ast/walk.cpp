// Walk, Swap, the verification and inference passes and folding over trees.
// Children are taken from the field descriptions in field order; the kinds
// that open names add a scope rule (scopeRuleOf).
#include "model/ast/walk.h"

#include <unordered_set>
#include <vector>

#include "model/ast/depth.h"
#include "model/ast/kinds.h"
#include "model/ast/rebuild.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model::ast {

namespace {

// Where a kind opens and closes its scope. All hooks are optional.
struct ScopeRule {
  // Before the pre-order visit (LiteralComposite).
  ErrorPtr (*beforeVisit)(Node&, Scope&) = nullptr;
  // After the pre-order visit (the usual place), or first in Swap.
  ErrorPtr (*open)(Node&, Scope&) = nullptr;
  // Opens just before this field instead of after the visit (Catch); only
  // when the field holds a child.
  std::string_view openBeforeField;
  // Closes what open opened: right after this field, or after the last
  // child when empty.
  void (*close)(Node&, Scope&) = nullptr;
  std::string_view closeAfterField;
  // After the post-order visit, or when a pre-order visit declines the
  // descent (LiteralComposite only).
  void (*afterVisit)(Node&, Scope&) = nullptr;
  bool afterVisitOnSkip = false;
};

template <class K>
K& As(Node& n) {
  return dynamic_cast<K&>(n);
}

ErrorPtr pushLevel(Node&, Scope& s) {
  s.Push();
  return nullptr;
}
void popLevel(Node&, Scope& s) { s.Pop(); }

const ScopeRule& scopeRuleOf(NodeKind kind) {
  static const ScopeRule none{};
  static const ScopeRule block{nullptr, pushLevel, {}, popLevel, {}};
  static const ScopeRule call{
      nullptr, [](Node& n, Scope& s) { return As<Call>(n).ScopeVisit(s); }, {},
      [](Node& n, Scope& s) {
        if (!As<Call>(n).TypeArguments.empty()) s.Pop();
      },
      {}};
  static const ScopeRule catchRule{
      nullptr, [](Node& n, Scope& s) { return As<Catch>(n).ScopeVisit(s); }, "Body", popLevel, "Body"};
  static const ScopeRule function{
      nullptr, [](Node& n, Scope& s) { return As<Function>(n).ScopeVisit(s); }, {},
      [](Node& n, Scope& s) { As<Function>(n).ScopeExit(s); }, {}};
  static const ScopeRule composite{
      [](Node& n, Scope& s) { return As<LiteralComposite>(n).ScopeVisit(s); }, nullptr, {}, nullptr, {},
      [](Node& n, Scope& s) { As<LiteralComposite>(n).ScopeExit(s); }, true};
  static const ScopeRule declaration{
      nullptr, nullptr, {}, nullptr, {}, [](Node& n, Scope& s) { As<StatementDeclaration>(n).ScopeExit(s); }};
  static const ScopeRule instance{
      nullptr, [](Node& n, Scope& s) { return As<TypeGenericInstance>(n).ScopeVisit(s); }, {},
      [](Node& n, Scope& s) { As<TypeGenericInstance>(n).ScopeExit(s); }, "Type"};
  static const ScopeRule structRule{
      nullptr, [](Node& n, Scope& s) { return As<TypeStruct>(n).ScopeVisit(s); }, {},
      [](Node& n, Scope& s) {
        if (!As<TypeStruct>(n).TypeParameters.empty()) s.Pop();
      },
      {}};
  switch (kind) {
    case NodeKind::Package:
    case NodeKind::StatementBlock:
    case NodeKind::StatementLoop: return block;
    case NodeKind::Call: return call;
    case NodeKind::Catch: return catchRule;
    case NodeKind::Function: return function;
    case NodeKind::LiteralComposite: return composite;
    case NodeKind::StatementDeclaration: return declaration;
    case NodeKind::TypeGenericInstance: return instance;
    case NodeKind::TypeStruct: return structRule;
    default: return none;
  }
}

bool hasChildFields(const FieldList& fields) {
  for (const auto& f : fields) {
    if (f.type == FieldType::Child || f.type == FieldType::ChildList) return true;
  }
  return false;
}

// Runs fn on each child of a field (skipping absent ones); stops at an error.
// A list's length is taken once; its elements are read when their turn comes.
template <class Fn>
ErrorPtr forEachChild(const Field& f, Fn&& fn) {
  if (f.type == FieldType::Child) {
    NodePtr c = f.child->get(f.ptr);
    if (c == nullptr) return nullptr;
    return fn(c, -1);
  }
  size_t n = f.list->size(f.ptr);
  for (size_t i = 0; i < n && i < f.list->size(f.ptr); ++i) {
    NodePtr c = f.list->get(f.ptr, i);
    if (c == nullptr) continue;
    if (auto err = fn(c, static_cast<ptrdiff_t>(i))) return err;
  }
  return nullptr;
}

bool fieldHoldsChild(const Field& f) {
  if (f.type == FieldType::Child) return f.child->get(f.ptr) != nullptr;
  return false;
}

// Walk at a node depth levels below the walk's root.
ErrorPtr walkAt(const NodePtr& n, Scope* scope, bool postOrder, const Visitor& f, int depth) {
  if (n == nullptr) return nullptr;
  if (depth >= kMaxNodeDepth) return NewInternal(errors::ErrMaxNodeDepthExceeded);
  switch (InfoOf(n->KindId()).walk) {
    case WalkRule::Fields: break;
    case WalkRule::NodeOnly: return f(scope, n).second;
    case WalkRule::Nothing: return nullptr;
    case WalkRule::Raise: base::Raise(NewInternal(errors::ErrInternalASTNode));
  }

  FieldList fields = FieldsOf(*n);
  if (!hasChildFields(fields)) {
    // A leaf: one visit, whatever the order; its flag changes nothing.
    return f(scope, n).second;
  }
  const ScopeRule& rule = scopeRuleOf(n->KindId());
  if (scope != nullptr && rule.beforeVisit != nullptr) {
    if (auto err = rule.beforeVisit(*n, *scope)) return err;
  }
  if (!postOrder) {
    auto [descend, err] = f(scope, n);
    if (err != nullptr) return err;
    if (!descend) {
      if (scope != nullptr && rule.afterVisitOnSkip) rule.afterVisit(*n, *scope);
      return nullptr;
    }
  }
  bool opened = false;
  if (scope != nullptr && rule.open != nullptr && rule.openBeforeField.empty()) {
    if (auto err = rule.open(*n, *scope)) return err;
    opened = true;
  }
  for (const auto& field : fields) {
    if (field.type != FieldType::Child && field.type != FieldType::ChildList) continue;
    if (scope != nullptr && rule.open != nullptr && field.name == rule.openBeforeField && fieldHoldsChild(field)) {
      if (auto err = rule.open(*n, *scope)) return err;
      opened = true;
    }
    if (auto err = forEachChild(field, [&](const NodePtr& c, ptrdiff_t) {
          return walkAt(c, scope, postOrder, f, depth + 1);
        })) {
      return err;
    }
    if (opened && field.name == rule.closeAfterField) {
      rule.close(*n, *scope);
      opened = false;
    }
  }
  if (opened && rule.close != nullptr) rule.close(*n, *scope);
  if (postOrder) {
    if (auto err = f(scope, n).second) return err;
  }
  if (scope != nullptr && rule.afterVisit != nullptr) rule.afterVisit(*n, *scope);
  return nullptr;
}

}  // namespace

ErrorPtr Walk(const NodePtr& n, Scope* scope, bool postOrder, const Visitor& f) {
  return walkAt(n, scope, postOrder, f, 0);
}

ErrorPtr WalkVerify(Scope& scope, const NodePtr& n) {
  std::unordered_set<const Node*> visited;
  return Walk(n, &scope, false, [&](Scope* s, const NodePtr& node) -> std::pair<bool, ErrorPtr> {
    if (!visited.insert(node.get()).second) return {false, nullptr};
    if (auto err = node->Verify(*s)) return {false, err};
    return {true, nullptr};
  });
}

ErrorPtr WalkInferTypes(Scope& scope, const NodePtr& n, const InferZeroSizeTypeFunction& inferZeroSizeType) {
  std::unordered_set<const Node*> visited;
  return Walk(n, &scope, true, [&](Scope* s, const NodePtr& node) -> std::pair<bool, ErrorPtr> {
    if (!visited.insert(node.get()).second) return {true, nullptr};
    return {true, node->InferType(*s, inferZeroSizeType)};
  });
}

namespace {

// The error of a tree nested deeper than kMaxNodeDepth levels; without the
// node as data, whose print would go as deep as the tree.
ErrorPtr swapTooDeep() {
  return NewInternal(errors::ErrMaxNodeDepthExceeded);
}

// One node of the path from the root of a swap to the node being worked on,
// with where the swap stands among its children.
struct SwapFrame : PathNode {
  FieldList fields;   // of node
  const ScopeRule* rule = nullptr;
  size_t field = 0;      // the field being worked on
  size_t index = 0;      // the next element of a list field
  size_t count = 0;      // the list's length, taken when its turn comes
  bool fieldStarted = false;
  bool opened = false;
  NodePtr child;         // the child whose subtree is being swapped
  ptrdiff_t childIndex = -1;
};

// Opens the scope rule of a node about to be entered.
ErrorPtr enterFrame(SwapFrame& fr, Scope* scope) {
  fr.rule = &scopeRuleOf(fr.node->KindId());
  if (scope == nullptr) return nullptr;
  if (fr.rule->beforeVisit != nullptr) {
    if (auto err = fr.rule->beforeVisit(*fr.node, *scope)) return err;
  }
  if (fr.rule->open != nullptr && fr.rule->openBeforeField.empty()) {
    if (auto err = fr.rule->open(*fr.node, *scope)) return err;
    fr.opened = true;
  }
  return nullptr;
}

// The next child of the frame (null when its fields are done), with the
// scope rule applied at field boundaries.
base::Result<NodePtr> nextChild(SwapFrame& fr, Scope* scope) {
  for (; fr.field < fr.fields.size(); ++fr.field) {
    const Field& field = fr.fields[fr.field];
    if (field.type != FieldType::Child && field.type != FieldType::ChildList) continue;
    if (!fr.fieldStarted) {
      fr.fieldStarted = true;
      fr.index = 0;
      fr.count = field.type == FieldType::ChildList ? field.list->size(field.ptr) : 1;
      if (scope != nullptr && fr.rule->open != nullptr && field.name == fr.rule->openBeforeField &&
          fieldHoldsChild(field)) {
        if (auto err = fr.rule->open(fr.Current(), *scope)) return err;
        fr.opened = true;
      }
    }
    while (fr.index < fr.count) {
      size_t i = fr.index++;
      NodePtr c;
      if (field.type == FieldType::Child) {
        c = field.child->get(field.ptr);
        fr.childIndex = -1;
      } else {
        if (i >= field.list->size(field.ptr)) break;
        c = field.list->get(field.ptr, i);
        fr.childIndex = static_cast<ptrdiff_t>(i);
      }
      if (c != nullptr) return c;
    }
    if (fr.opened && field.name == fr.rule->closeAfterField) {
      fr.rule->close(fr.Current(), *scope);
      fr.opened = false;
    }
    fr.fieldStarted = false;
  }
  return NodePtr{};
}

}  // namespace

base::Result<NodePtr> Swap(const ConstNodePtr& tree, Scope* scope, const SwapFunction& f) {
  if (tree == nullptr) return NodePtr{};
  // Only the copies made below are written; the tree is read, and an
  // unchanged root goes back into the caller's slot as it is.
  const NodePtr n = std::const_pointer_cast<Node>(tree);
  CheckOperation(*n, OpSwap);
  // The path from n down is kept on the heap, so the depth of a tree never
  // becomes the depth of the machine stack.
  std::vector<SwapFrame> stack;
  auto push = [&](const NodePtr& node) -> base::Result<bool> {
    FieldList fields = FieldsOf(*node);
    if (!hasChildFields(fields)) return false;
    SwapFrame& fr = stack.emplace_back();
    fr.node = node;
    fr.fields = fields;
    if (auto err = enterFrame(fr, scope)) return err;
    return true;
  };
  if (auto pushed = push(n); pushed.err != nullptr || !pushed.value) {
    if (pushed.err != nullptr) return pushed.err;
    return n;
  }
  while (true) {
    SwapFrame& fr = stack.back();
    auto [c, err] = nextChild(fr, scope);
    if (err != nullptr) return err;
    NodePtr done;
    if (c != nullptr) {
      fr.child = c;
      if (stack.size() >= static_cast<size_t>(kMaxNodeDepth)) return swapTooDeep();
      CheckOperation(*c, OpSwap);
      auto pushed = push(c);
      if (pushed.err != nullptr) return pushed.err;
      if (pushed.value) continue;
      done = c;
    } else {
      // Every child of the frame's node is done.
      if (scope != nullptr) {
        if (fr.opened && fr.rule->close != nullptr) fr.rule->close(fr.Current(), *scope);
        if (fr.rule->afterVisit != nullptr) fr.rule->afterVisit(fr.Current(), *scope);
      }
      done = fr.Result();
      stack.pop_back();
      if (stack.empty()) return done;
    }
    // Offer the finished child to f and put the outcome in its parent's slot.
    SwapFrame& parent = stack.back();
    auto [replacement, ferr] = f(scope, done);
    if (ferr != nullptr) return ferr;
    NodePtr put = replacement != nullptr ? replacement : done;
    if (put != parent.child && !parent.Put(parent.field, parent.childIndex, put)) {
      return NewInternal(errors::ErrUnsupportedASTNode, put);
    }
    parent.child = nullptr;
  }
}

OptimizeResult OptimizeNode(Scope& scope, const NodePtr& node) {
  auto* evaluable = dynamic_cast<Evaluable*>(node.get());
  if (evaluable == nullptr) return {};
  Evaluation e = evaluable->Evaluate(scope);
  OptimizeResult out;
  out.problems = e.problems;
  if (e.err != nullptr) {
    out.err = e.err;
    return out;
  }
  out.node = e.value;
  return out;
}

OptimizeResult Optimize(Scope& scope, const ConstNodePtr& node) {
  OptimizeResult out;
  auto append = [&out](const std::vector<ErrorPtr>& problems) {
    out.problems.insert(out.problems.end(), problems.begin(), problems.end());
  };
  auto swapped = Swap(node, &scope, [&](Scope*, const NodePtr& child) -> base::Result<NodePtr> {
    OptimizeResult r = OptimizeNode(scope, child);
    append(r.problems);
    return {r.node, r.err};
  });
  if (swapped.err != nullptr) {
    out.err = swapped.err;
    return out;
  }
  OptimizeResult root = OptimizeNode(scope, swapped.value);
  append(root.problems);
  if (root.err != nullptr) {
    out.err = root.err;
    return out;
  }
  if (root.node != nullptr) {
    out.node = root.node;
  } else if (swapped.value != node) {
    out.node = swapped.value;
  }
  return out;
}

}  // namespace quillmark::model::ast
