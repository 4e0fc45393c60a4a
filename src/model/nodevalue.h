// How records embed program-model nodes: their JSON form in record output and
// their binary record form in checksums.
#pragma once

#include <string>

#include "base/json_writer.h"
#include "model/ast/node.h"

namespace quillmark::model {

// Writes the node's JSON form (null for none) as the next value of w. Only
// the engine's own kinds have no JSON form, and they never leave the engine:
// meeting one here is a broken invariant and raises.
void WriteNodeJson(base::JsonWriter& w, const ast::NodePtr& node);

}  // namespace quillmark::model
