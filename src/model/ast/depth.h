// The one nesting limit of program-model trees.
//
// Every tree service honours it: the JSON and binary readers refuse deeper
// input, and the writers, walks, comparisons, prints and rewrites refuse (or
// never recurse past) deeper trees. So whatever can be written can be read
// back, and no service overflows the stack on a crafted or generated tree.
#pragma once

namespace quillmark::model::ast {

inline constexpr int kMaxNodeDepth = 2000;

}  // namespace quillmark::model::ast
