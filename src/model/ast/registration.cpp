// Registration table of node kinds for the binary record encoding.
#include "model/ast/registration.h"

#include <map>

namespace quillmark::model::ast {

const std::vector<NodeKind>& RegisteredKinds() {
  // Every kind of the model's table, in table order; the engine's kinds never
  // reach a cache. Filled once, before any cache is read or written.
  static const std::vector<NodeKind> kinds = {
#define QUILLMARK_MODEL_KIND(K, rank, roles) NodeKind::K,
#include "model/ast/kinds.def"
  };
  return kinds;
}

std::string RegisteredName(NodeKind kind) { return "*ast." + std::string(KindName(kind)); }

std::optional<NodeKind> KindByRegisteredName(std::string_view name) {
  static const std::map<std::string, NodeKind, std::less<>> byName = [] {
    std::map<std::string, NodeKind, std::less<>> out;
    for (NodeKind k : RegisteredKinds()) out.emplace(RegisteredName(k), k);
    return out;
  }();
  auto it = byName.find(name);
  if (it == byName.end()) return std::nullopt;
  return it->second;
}

std::string ListStreamName(Slot slot, NodeKind kind) {
  switch (slot) {
    case Slot::Node: return "[]ast.Node";
    case Slot::Statement: return "[]ast.Statement";
    case Slot::Expression: return "[]ast.Expression";
    case Slot::Type: return "[]ast.Type";
    case Slot::TypeNamed: return "[]ast.TypeNamed";
    case Slot::Declaration: return "[]ast.Declaration";
    case Slot::Kind: return "[]*ast." + std::string(KindName(kind));
  }
  return "[]ast.Node";
}

}  // namespace quillmark::model::ast
