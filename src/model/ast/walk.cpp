// Walk, Swap, the verification and inference passes and folding over trees.
// Children are taken from the field descriptions in field order; the kinds
// that open names add a scope rule (scopeRuleOf).
#include "model/ast/walk.h"

#include <unordered_set>

#include "model/ast/kinds.h"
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

ErrorPtr Swap(const NodePtr& n, Scope* scope, const SwapFunction& f) {
  if (n == nullptr) return nullptr;
  CheckOperation(*n, OpSwap);

  FieldList fields = FieldsOf(*n);
  if (!hasChildFields(fields)) return nullptr;
  const ScopeRule& rule = scopeRuleOf(n->KindId());
  if (scope != nullptr && rule.beforeVisit != nullptr) {
    if (auto err = rule.beforeVisit(*n, *scope)) return err;
  }
  bool opened = false;
  if (scope != nullptr && rule.open != nullptr && rule.openBeforeField.empty()) {
    if (auto err = rule.open(*n, *scope)) return err;
    opened = true;
  }
  for (auto& field : fields) {
    if (field.type != FieldType::Child && field.type != FieldType::ChildList) continue;
    if (scope != nullptr && rule.open != nullptr && field.name == rule.openBeforeField && fieldHoldsChild(field)) {
      if (auto err = rule.open(*n, *scope)) return err;
      opened = true;
    }
    auto offer = [&](const NodePtr& c, ptrdiff_t index) -> ErrorPtr {
      if (auto err = Swap(c, scope, f)) return err;
      auto [replacement, err] = f(scope, c);
      if (err != nullptr) return err;
      if (replacement == nullptr) return nullptr;
      bool fits = index < 0 ? field.child->set(field.ptr, replacement)
                            : field.list->set(field.ptr, static_cast<size_t>(index), replacement);
      if (!fits) return NewInternal(errors::ErrUnsupportedASTNode, replacement);
      return nullptr;
    };
    if (auto err = forEachChild(field, offer)) return err;
    if (opened && field.name == rule.closeAfterField) {
      rule.close(*n, *scope);
      opened = false;
    }
  }
  if (opened && rule.close != nullptr) rule.close(*n, *scope);
  if (scope != nullptr && rule.afterVisit != nullptr) rule.afterVisit(*n, *scope);
  return nullptr;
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

OptimizeResult Optimize(Scope& scope, const NodePtr& node) {
  OptimizeResult out;
  bool changed = false;
  ErrorPtr err = Swap(node, &scope, [&](Scope*, const NodePtr& child) -> base::Result<NodePtr> {
    OptimizeResult r = OptimizeNode(scope, child);
    out.problems.insert(out.problems.end(), r.problems.begin(), r.problems.end());
    if (r.node != nullptr) changed = true;
    return {r.node, r.err};
  });
  if (err != nullptr) {
    out.err = err;
    return out;
  }
  OptimizeResult root = OptimizeNode(scope, node);
  out.problems.insert(out.problems.end(), root.problems.begin(), root.problems.end());
  if (root.err != nullptr) {
    out.err = root.err;
    return out;
  }
  if (root.node != nullptr) {
    out.node = root.node;
  } else if (changed) {
    out.node = node;
  }
  return out;
}

}  // namespace quillmark::model::ast
