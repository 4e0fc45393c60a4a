// The names under which node kinds are registered with the binary record
// encoding of declaration caches ("*ast.TypeStruct"), and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ast/node.h"

namespace quillmark::model::ast {

// "*ast." + the kind's name.
[[nodiscard]] std::string RegisteredName(NodeKind kind);
// The kind registered under name, or nullopt (engine kinds are not registered).
[[nodiscard]] std::optional<NodeKind> KindByRegisteredName(std::string_view name);
// The kinds of the model (not the engine's) in the order of registration.
[[nodiscard]] const std::vector<NodeKind>& RegisteredKinds();
// The stream name of a list of interface values of a slot ("[]ast.Expression"),
// or of kind values ("[]*ast.Variable").
[[nodiscard]] std::string ListStreamName(Slot slot, NodeKind kind = NodeKind::Nil);

}  // namespace quillmark::model::ast
