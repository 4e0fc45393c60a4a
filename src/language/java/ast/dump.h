// A readable text of Java syntax trees for tests and debugging: one line per
// node, indented two blanks per level, in field order.
//
//   File "src/A.java"
//     Content: CompilationUnit 1:1-3:1
//       Types[0]: ClassOrInterfaceDeclaration 1:1-3:1 IsInterface=true
//         Name: SimpleName 1:18-1:18 Identifier="A"
//
// A line holds the field (with the list index), the record, its range
// (begin-end as line:column, left out when absent), then its texts (quoted
// with Go's rules), set enumerations (Java spelling) and true truth values.
// An empty but present optional list prints as "Field: []"; absent children
// and empty lists print nothing. Deep trees are dumped without recursion.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "language/java/ast/syntax.h"

namespace quillmark::language::java::ast {

[[nodiscard]] std::string Dump(const std::vector<std::shared_ptr<File>>& files);
[[nodiscard]] std::string Dump(const File& file);
[[nodiscard]] std::string Dump(const Node& node);

}  // namespace quillmark::language::java::ast
