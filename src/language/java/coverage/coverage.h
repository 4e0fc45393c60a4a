// The coverage of one test run of a Java source file: the line counters that
// the coverage runner (frontend/javacoverage) writes as an XML report, the
// set of covered lines read from it, and those lines mapped onto the ranges
// of the statements of the function under test.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "model/ast/location/coverage.h"
#include "model/ast/location/location.h"

namespace quillmark::language::java::coverage {

namespace location = quillmark::model::ast::location;

// One "line" element of the report.
struct CloverLine {
  int64_t Number = 0;       // "num"
  uint64_t Count = 0;       // "count"
  uint64_t CountFalse = 0;  // "falsecount"
  uint64_t CountTrue = 0;   // "truecount"
  std::string Type;         // "type", read but not used
};

struct CloverFile {
  std::vector<CloverLine> Lines;
};

struct CloverPackage {
  std::vector<CloverFile> Files;
};

struct CloverProject {
  std::vector<CloverPackage> Packages;
};

// The report's records ("coverage" > "project" > "package" > "file" >
// "line"); a document that is no such report, or a counter that is no
// number, is an error.
[[nodiscard]] base::Result<CloverProject> ParseCloverXML(std::string_view xml);

// The lines whose three counters do not add up to 0.
[[nodiscard]] base::Result<std::set<int64_t>> parseCoveredLinesFromCloverXML(std::string_view xml);

// The covered source ranges of a function: its whole range when every
// statement of its body ran, else the ranges of the statements (or of their
// parts) that ran, merged. ErrUndefinedSymbol without a coverage structure.
[[nodiscard]] base::Result<std::vector<location::Range>> handleCloverLines(
    const std::set<int64_t>& coveredLines, const std::shared_ptr<const location::Function>& function);

}  // namespace quillmark::language::java::coverage
