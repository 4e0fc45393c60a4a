// The copy-on-write step shared by the rewrites that must not change a tree
// in place (Swap, the casting of literals): one node on the path from the
// root of the rewrite to the node being worked on, and its rebuild.
#pragma once

#include <cstddef>

#include "model/ast/kinds.h"

namespace quillmark::model::ast {

struct PathNode {
  NodePtr node;          // as the tree holds it: read, never written
  NodePtr copy;          // its rebuild, made on the first changed child; not yet
                         // handed on, so the only node written in place
  FieldList copyFields;  // of copy

  // The node the rewrite now stands for: the rebuild once there is one.
  [[nodiscard]] Node& Current() const { return copy != nullptr ? *copy : *node; }
  [[nodiscard]] const NodePtr& Result() const { return copy != nullptr ? copy : node; }

  // Puts r into the child slot (field, index; index -1 for a single child)
  // of the rebuild, making the rebuild first. False when r does not fit.
  bool Put(size_t field, ptrdiff_t index, const NodePtr& r) {
    if (copy == nullptr) {
      copy = ShallowCopy(*node);
      copyFields = FieldsOf(*copy);
    }
    const Field& target = copyFields[field];
    return index < 0 ? target.child->set(target.ptr, r) : target.list->set(target.ptr, static_cast<size_t>(index), r);
  }
};

}  // namespace quillmark::model::ast
