// The binary record form of node trees (declaration caches): every node is an
// array of its registered kind name followed by its fields in declaration
// order, ready for the CBOR encoding of the encoding library. Decoding checks
// every kind name, slot, field type and nesting depth and returns an error for
// anything malformed.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

// Nodes deeper than this are refused when decoding (the value tree itself is
// bounded the same way by the decoder of the encoding library).
inline constexpr int kMaxBinaryNodeDepth = 2000;

// The value of a node tree (null: no node). Raises for a kind that is not
// registered (the engine's own kinds never reach a cache).
[[nodiscard]] nlohmann::ordered_json ToBinaryValue(const NodePtr& n);
// The node tree of a value made by ToBinaryValue (null value: no node).
[[nodiscard]] base::Result<NodePtr> FromBinaryValue(const nlohmann::ordered_json& v);

}  // namespace quillmark::model::ast
