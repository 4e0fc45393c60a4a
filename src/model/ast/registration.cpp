// Registration table of node kinds for the binary record encoding.
#include "model/ast/registration.h"

#include <map>

namespace quillmark::model::ast {

const std::vector<NodeKind>& RegisteredKinds() {
  // Filled once, before any cache is read or written; never changed.
  static const std::vector<NodeKind> kinds = {
      NodeKind::Append, NodeKind::Call, NodeKind::Catch, NodeKind::ClauseCase, NodeKind::ExpressionBinary,
      NodeKind::ExpressionCast, NodeKind::ExpressionConditional, NodeKind::ExpressionConvert,
      NodeKind::ExpressionFieldValue, NodeKind::ExpressionIndex, NodeKind::ExpressionIndexOf,
      NodeKind::ExpressionInstanceOf, NodeKind::ExpressionKeyValue, NodeKind::ExpressionPartialPath,
      NodeKind::ExpressionReplace, NodeKind::ExpressionSelect, NodeKind::ExpressionSlice,
      NodeKind::ExpressionUnary, NodeKind::Unsupported, NodeKind::Function, NodeKind::Identifier,
      NodeKind::Literal, NodeKind::LiteralComposite, NodeKind::Make, NodeKind::Mock, NodeKind::MockEntry,
      NodeKind::New, NodeKind::Nil, NodeKind::Package, NodeKind::StatementAssert,
      NodeKind::StatementAssignmentMultiple, NodeKind::StatementAssume, NodeKind::StatementBlock,
      NodeKind::StatementBranch, NodeKind::StatementDeclaration, NodeKind::StatementIf,
      NodeKind::StatementLoop, NodeKind::StatementReturn, NodeKind::StatementSwitch, NodeKind::Throw,
      NodeKind::Try, NodeKind::TypeAlias, NodeKind::TypeArray, NodeKind::TypeEnum,
      NodeKind::TypeGenericInstance, NodeKind::TypeGenericParameter, NodeKind::TypeMap, NodeKind::TypePointer,
      NodeKind::TypePrimitive, NodeKind::TypeReference, NodeKind::TypeStruct, NodeKind::TypeUnion,
      NodeKind::TypeVariadicParameter, NodeKind::TypeWildcard, NodeKind::Variable,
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
