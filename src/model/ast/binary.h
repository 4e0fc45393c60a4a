// The binary record form of node trees (declaration caches): every node is an
// array of its registered kind name followed by its fields in declaration
// order, ready for the CBOR encoding of the encoding library. Decoding checks
// every kind name, slot, field type and nesting depth and returns an error for
// anything malformed.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "model/ast/depth.h"
#include "model/ast/kinds.h"

namespace quillmark::model::ast {

// Nodes kMaxNodeDepth levels below the root are refused both ways (the value
// tree itself is bounded by the decoder of the encoding library, which allows
// the two value levels per node level that node lists take).

// The value of a node tree (null: no node). Raises (as broken invariants)
// ErrInternalASTNode for an engine-only node and ErrMaxNodeDepthExceeded for
// a tree deeper than the decoder accepts, which could never be read back:
// its callers (the declaration cache, the test-data checksum) have no error
// path, and the front ends refuse sources nested that deeply.
[[nodiscard]] nlohmann::ordered_json ToBinaryValue(const NodePtr& n);
// The node tree of a value made by ToBinaryValue (null value: no node).
[[nodiscard]] base::Result<NodePtr> FromBinaryValue(const nlohmann::ordered_json& v);

}  // namespace quillmark::model::ast
