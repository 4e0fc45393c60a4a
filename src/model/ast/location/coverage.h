// The coverage structure of a function (its range and the tree of its
// statements' ranges) and the operations that turn source texts and measured
// coverage into sorted, merged per-line ranges.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "model/ast/location/location.h"

namespace quillmark::model::ast::location {

// One node of a function's statement tree.
struct Statement {
  location::Range Location;
  // The nested statements in source order; absent for a leaf.
  std::optional<std::vector<std::shared_ptr<Statement>>> Statements;

  // ErrEmptyLineOrColumn for an unset line or column of the range,
  // ErrEmptyStatements for a present but empty list, ErrEmptyStatement for an
  // absent element; then each nested statement's Verify. The first error wins.
  [[nodiscard]] base::ErrorPtr Verify() const;
};

// The coverage structure of one function.
struct Function {
  location::Range Location;  // the whole function
  // The line lengths of the function's file as bytesutil::LineLengths gives
  // them (element n is the length of line n, element 0 is 0).
  // Shared by the functions of one file (a file of thousands of functions
  // holds one table, not one per function); null: no table.
  std::shared_ptr<const std::vector<uint64_t>> Lines;
  std::shared_ptr<Statement> Block;  // the body, may be absent

  // ErrEmptyLineOrColumn for an unset line or column of Location, then
  // Block's Verify. Lines is not checked.
  [[nodiscard]] base::ErrorPtr Verify() const;
};

// The coverable text of every line of data: element n-1 spans line n from its
// first to its last byte that is not white space (columns count bytes from 1);
// a line without such bytes holds the zero range.
[[nodiscard]] std::vector<Range> Ranges(std::string_view data);

// Sorts rs and merges overlapping (also touching) ranges, in place; rs is cut
// to the merged ranges.
void MergeRanges(std::vector<Range>& rs);

// Sets to the zero range every element of the per-line list lines (element
// n-1 for line n) whose line lies outside all of coverableLines. Lines from a
// coverable range's start line to its end line keep their value.
void UnsetUncoverableLines(std::vector<Range>& lines, std::vector<Range> coverableLines);

}  // namespace quillmark::model::ast::location
