// The outcomes a node showed on a path or still needs for coverage.
#pragma once

#include <cstdint>
#include <string>

namespace quillmark::symbolicexecution {

// A bit set of outcomes.
using NodeCoverage = uint32_t;

inline constexpr NodeCoverage NodeCoverageFullyCovered = 0;
inline constexpr NodeCoverage NodeCoverageTrue = 1;
inline constexpr NodeCoverage NodeCoverageFalse = 2;
inline constexpr NodeCoverage NodeCoverageErrorAssertViolation = 4;
inline constexpr NodeCoverage NodeCoverageErrorAssumeViolation = 8;
inline constexpr NodeCoverage NodeCoverageErrorDivisionByZero = 16;
inline constexpr NodeCoverage NodeCoverageErrorTypeOverflow = 32;
inline constexpr NodeCoverage NodeCoverageErrorNilDereference = 64;
inline constexpr NodeCoverage NodeCoverageErrorOutOfRange = 128;
inline constexpr NodeCoverage NodeCoverageMultipleExecutions = 256;
// The error bits.
inline constexpr NodeCoverage NodeCoverageSetError = 252;

// Whether c holds an outcome that is not an error.
[[nodiscard]] inline bool NodeCoverageHasNonErrorKind(NodeCoverage c) { return (c & ~NodeCoverageSetError) != 0; }
// Whether every outcome of c is also in other (the empty set is in every set).
[[nodiscard]] inline bool NodeCoverageIsSetIn(NodeCoverage c, NodeCoverage other) { return (c & other) == c; }
// The names of the set outcomes for debug lines, e.g. "[NodeCoverageTrue,]";
// the assert and assume outcomes are not listed.
[[nodiscard]] std::string NodeCoverageString(NodeCoverage c);

}  // namespace quillmark::symbolicexecution
