// Source positions: plain line/column pairs and ranges, positions in named
// files, and the compact 64-bit positions every program-model node carries.
//
// Lines and columns count from 1; 0 means "not set".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace quillmark::model::ast::location {

inline const base::ErrorPtr ErrEmptyLineOrColumn = base::NewError("either line or column is empty");
inline const base::ErrorPtr ErrEmptyStatement = base::NewError("statement is empty");
inline const base::ErrorPtr ErrEmptyStatements = base::NewError("list of statements is allocated but empty");

// One position.
struct Location {
  int64_t Line = 0;
  int64_t Column = 0;

  [[nodiscard]] Location Clone() const { return *this; }
  // -1, 0 or +1 by line, then column.
  [[nodiscard]] int Compare(const Location& other) const;
  // As above, with absent locations (null) ordered first; two absent are equal.
  [[nodiscard]] static int Compare(const Location* a, const Location* b);
  // ErrEmptyLineOrColumn when the line or the column is 0.
  [[nodiscard]] base::ErrorPtr Verify() const;
  // "line:column", e.g. "3:14".
  [[nodiscard]] std::string String() const;

  friend bool operator==(const Location&, const Location&) = default;
};

// An inclusive span: End is the last position inside.
struct Range {
  Location Start;
  Location End;

  // By Start, then End; -1, 0 or +1.
  [[nodiscard]] int Compare(const Range& other) const;
  // As above, with absent ranges (null) ordered first.
  [[nodiscard]] static int Compare(const Range* a, const Range* b);
  // Whether Start <= l <= End.
  [[nodiscard]] bool Inside(const Location& l) const;
  // Grows this range in place to cover m.
  void Merge(const Range& m);
  // Whether the two ranges share at least one position (touching counts).
  [[nodiscard]] bool Overlap(const Range& other) const;
  // Verify of Start, then of End.
  [[nodiscard]] base::ErrorPtr Verify() const;
  // "3:14-5:2".
  [[nodiscard]] std::string String() const;

  friend bool operator==(const Range&, const Range&) = default;
};

// Strict weak order of ranges by Range::Compare, for std::sort.
struct RangeByOrder {
  bool operator()(const Range& a, const Range& b) const { return a.Compare(b) < 0; }
};

// A position in a named file.
struct FileLocation {
  std::string File;
  int64_t Line = 0;
  int64_t Column = 0;

  // "file", "file:line" or "file:line:column" depending on which parts are set.
  [[nodiscard]] std::string String() const;

  friend bool operator==(const FileLocation&, const FileLocation&) = default;
};

// A span in files.
struct FileRange {
  FileLocation Start;
  FileLocation End;

  // "start-end" of the two FileLocation texts.
  [[nodiscard]] std::string String() const;

  friend bool operator==(const FileRange&, const FileRange&) = default;
};

// The files of one package. Files are numbered 1..n in order of first
// addition; the number 0 means "no file". Not safe for concurrent Add.
struct FileSet {
  std::optional<std::vector<std::string>> Files;
  std::optional<std::map<std::string, int64_t>> Set;

  // The number of filePath, adding it when it is new.
  int64_t Add(const std::string& filePath);
  // The path of file number n, or "" for 0 and for numbers the set does not hold.
  [[nodiscard]] std::string FilePath(int64_t n) const;
};

inline constexpr int EncodingBitsFile = 16;
inline constexpr int EncodingBitsLine = 24;
inline constexpr int EncodingBitsColumn = 24;
inline constexpr int EncodingColumnBias = 1;

// A packed position: file number in bits 63..48, line in bits 47..24 and
// column + 1 in bits 23..0. The all-zero word means "no position".
class CompactFileLocation {
 public:
  constexpr CompactFileLocation() = default;
  constexpr explicit CompactFileLocation(uint64_t word) : word_(word) {}

  [[nodiscard]] constexpr uint64_t Word() const { return word_; }
  [[nodiscard]] constexpr int64_t File() const {
    return static_cast<int64_t>(word_ >> (EncodingBitsLine + EncodingBitsColumn));
  }
  [[nodiscard]] constexpr int64_t Line() const {
    return static_cast<int64_t>((word_ >> EncodingBitsColumn) & ((uint64_t{1} << EncodingBitsLine) - 1));
  }
  [[nodiscard]] constexpr int64_t Column() const {
    return static_cast<int64_t>(word_ & ((uint64_t{1} << EncodingBitsColumn) - 1)) - EncodingColumnBias;
  }

  [[nodiscard]] location::Location Location() const;
  // The file of File() in fs ("" when fs is null or does not hold it), with line and column.
  [[nodiscard]] location::FileLocation FileLocation(const FileSet* fs) const;
  // "<file index %d>:%d:%d" (file number, line, column).
  [[nodiscard]] std::string String() const;

  friend constexpr bool operator==(CompactFileLocation, CompactFileLocation) = default;

 private:
  uint64_t word_ = 0;
};

inline constexpr CompactFileLocation NoCompactFileLocation{};

// Packs fl's line and column with file number 0; fs and fl.File are not used.
// Raises "too many lines" for a line of 2^24 or more and "too many columns"
// for a column of 2^24 - 1 or more.
[[nodiscard]] CompactFileLocation NewCompactFileLocationWithoutFile(const FileSet* fs, const FileLocation& fl);

// A packed span; the last member of every node kind.
struct CompactFileRange {
  CompactFileLocation Start;
  CompactFileLocation End;

  [[nodiscard]] CompactFileRange EmbeddedCompactFileRange() const { return *this; }
  void SetCompactFileRange(CompactFileRange newRange) { *this = newRange; }
  [[nodiscard]] location::Range Range() const;
  [[nodiscard]] location::FileRange FileRange(const FileSet* fs) const;
  [[nodiscard]] std::string String() const;

  friend constexpr bool operator==(const CompactFileRange&, const CompactFileRange&) = default;
};

inline constexpr CompactFileRange NoCompactFileRange{};

}  // namespace quillmark::model::ast::location
