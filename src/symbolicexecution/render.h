// Compact, readable text of model nodes and test data for people reading the
// trace log. Never read back; never fails.
#pragma once

#include <string>

#include "model/ast/node.h"
#include "model/projecttest.h"

namespace quillmark::symbolicexecution {

// The depth of every rendering the trace log makes.
inline constexpr int humanReadableMaxDepth = 4;

// n as pseudo-code, children to maxDepth - 1 levels; a node past the depth is
// "…", no node "<nil>", a kind without a form "UNSUPPORTED TYPE <kind name>".
[[nodiscard]] std::string humanReadable(const model::ast::NodePtr& n, int maxDepth);

// Up to four lines ("Receiver = ", "Type arguments = ", "Arguments = ",
// "Returns = "), each only when its part is present; globals are left out.
[[nodiscard]] std::string humanReadableTestdata(const model::ProjectTestData& data);

// "*ast.<Kind>" for model nodes, "*symbolicexecution.<Kind>" for the engine's
// own kinds, "<nil>" for none: the kind names of trace-log entries.
[[nodiscard]] std::string nodeKindName(const model::ast::NodePtr& n);

}  // namespace quillmark::symbolicexecution
