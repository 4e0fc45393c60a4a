// The JSON form of program-model nodes: one object per node with "nodeType",
// "nodeKind" for the Expression/Statement/Type/Clause families, one member
// per field and "range", written compactly with sorted member names; and the
// reader that turns such objects back into nodes, checking kinds and slots.
//
// Readers take raw JSON text or a parsed value; an absent value (empty text or
// a null pointer) and the JSON null read as no node. The input comes from
// files and peers: malformed input of any kind (also an operator, branch kind
// or primitive kind outside its vocabulary, or nodes kMaxNodeDepth levels
// below the root) is returned as an error, never raised.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "model/ast/depth.h"
#include "model/ast/kinds.h"

namespace quillmark::base {
class JsonWriter;
}

namespace quillmark::model::ast {

// The JSON text of a node (null: "null"). Fails only for a tree deeper than
// the readers accept (a node kMaxNodeDepth levels below n: an internal error
// of ErrMaxNodeDepthExceeded); no partial text is returned then. Raises
// ErrInternalASTNode for an engine-only node anywhere in the tree.
[[nodiscard]] base::Result<std::string> MarshalJSON(const NodePtr& n);
// Writes the node's object (or null) as the next value of w, for records that
// embed nodes; fails and raises as MarshalJSON. On failure w holds partial
// text that the caller drops.
[[nodiscard]] ErrorPtr WriteNodeJSON(base::JsonWriter& w, const NodePtr& n);

// Reads one node of any kind; the JSON null gives no node.
[[nodiscard]] base::Result<NodePtr> UnmarshalJSON(std::string_view data);
[[nodiscard]] base::Result<NodePtr> UnmarshalJSONValue(const nlohmann::json* raw);

// Reads data and, when it is a node of the receiver's own kind, overwrites the
// receiver's fields with it (children taken over). Another kind, or null,
// fails with ErrFormatTypeCastOfUnexpectedType.
[[nodiscard]] ErrorPtr UnmarshalJSONInto(Node& receiver, std::string_view data);

// Node readers of a slot: absent and null give no node; a node that does not
// fit gives an internal error of the slot's error value with the node as data.
[[nodiscard]] base::Result<NodePtr> UnmarshalJSONSlot(const nlohmann::json* raw, Slot slot, NodeKind kind = NodeKind::Nil);
[[nodiscard]] base::Result<ExpressionPtr> UnmarshalJSONExpression(std::string_view raw);
[[nodiscard]] base::Result<ExpressionPtr> UnmarshalJSONExpression(const nlohmann::json* raw);
[[nodiscard]] base::Result<StatementPtr> UnmarshalJSONStatement(std::string_view raw);
[[nodiscard]] base::Result<TypePtr> UnmarshalJSONType(std::string_view raw);
[[nodiscard]] base::Result<TypePtr> UnmarshalJSONType(const nlohmann::json* raw);
[[nodiscard]] base::Result<TypeNamedPtr> UnmarshalJSONTypeNamed(std::string_view raw);
[[nodiscard]] base::Result<DeclarationPtr> UnmarshalJSONDeclaration(std::string_view raw);
[[nodiscard]] base::Result<FunctionPtr> UnmarshalJSONFunction(std::string_view raw);
[[nodiscard]] base::Result<VariablePtr> UnmarshalJSONVariable(std::string_view raw);

// List readers: absent and null give an absent list, [] an empty one, a null
// element an empty position.
[[nodiscard]] base::Result<Expressions> UnmarshalJSONExpressionSlice(std::string_view raw);
[[nodiscard]] base::Result<Expressions> UnmarshalJSONExpressionSlice(const nlohmann::json* raw);
[[nodiscard]] base::Result<Types> UnmarshalJSONTypeSlice(std::string_view raw);
[[nodiscard]] base::Result<Types> UnmarshalJSONTypeSlice(const nlohmann::json* raw);

// The "nodeType" and "nodeKind" texts of a kind ("" when it has no nodeKind).
struct JSONKindName {
  std::string_view nodeType;
  std::string_view nodeKind;
};
[[nodiscard]] JSONKindName JSONKindNameOf(NodeKind kind);

}  // namespace quillmark::model::ast
