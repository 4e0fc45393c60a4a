// A fixture holding one node of every kind with every field set, built from
// the field descriptions, for the round-trip tests of the encodings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/ast/kinds.h"

namespace quillmark::model::ast::testing {

// One node per kind (Nil and Literal without position, since their JSON form
// does not carry one); lists are absent, empty or filled in turn.
std::vector<NodePtr> NodesOfEveryKind();

}  // namespace quillmark::model::ast::testing
