/*
 * Reads an XML coverage report into records, reduces them to the set of line numbers with a
 * nonzero counter, and maps that set onto a function's statement tree. The mapping works
 * bottom-up: leaves are matched by line, and a parent whose children are all covered replaces
 * their ranges with its own. Parse failures travel back as internal errors wrapping the
 * malformed-report error.
 */
#include "language/java/coverage/coverage.h"

#include <pugixml.hpp>

#include <charconv>

#include "base/error.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::coverage {

namespace errs = quillmark::model::errors;

namespace {

const base::ErrorPtr ErrMalformedCoverageReport = base::NewError("malformed coverage report");

// An attribute's unsigned number; an absent attribute is 0.
template <class T>
base::ErrorPtr number(const pugi::xml_node& node, const char* name, T& out) {
  pugi::xml_attribute a = node.attribute(name);
  out = 0;
  if (a.empty()) return nullptr;
  std::string_view text = a.value();
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The end check rejects trailing text such as "3x", and a present but empty attribute fails as
  // well. "-1" fails for the unsigned counters, whereas num is signed and would accept it.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    return errs::NewInternalError(ErrMalformedCoverageReport,
                                  base::MakeData(std::string(name) + "=\"" + std::string(text) + "\""));
  }
  return nullptr;
}

// Appends the covered ranges of s to ranges; whether s is covered.
bool handleCloverLinesStatement(const std::set<int64_t>& lines, const location::Statement& s,
                                std::vector<location::Range>& ranges) {
  if (!s.Statements.has_value() || s.Statements->empty()) {
    // A leaf is covered when the first covered line at or after its start is not past its end.
    // With lines {3, 8} and a leaf on 4-7, the search finds 8, so it is not covered.
    auto it = lines.lower_bound(s.Location.Start.Line);
    if (it == lines.end() || *it > s.Location.End.Line) return false;
    ranges.push_back(s.Location);
    return true;
  }
  // Marks where the ranges of this statement's children begin, so they can be swapped for one
  // range below.
  size_t mark = ranges.size();
  bool all = true;
  // Goes on after an uncovered child, since the ranges of its siblings are still wanted. A false
  // result can therefore leave ranges appended.
  for (const auto& child : *s.Statements) {
    if (child == nullptr || !handleCloverLinesStatement(lines, *child, ranges)) all = false;
  }
  if (!all) return false;
  ranges.resize(mark);
  ranges.push_back(s.Location);
  return true;
}

}  // namespace

base::Result<CloverProject> ParseCloverXML(std::string_view xml) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    return base::ErrorPtr(
        errs::NewInternalError(ErrMalformedCoverageReport, base::MakeData(std::string(parsed.description()))));
  }
  pugi::xml_node root = doc.child("coverage");
  if (root.empty()) {
    return base::ErrorPtr(errs::NewInternalError(ErrMalformedCoverageReport, base::MakeData("no coverage element")));
  }
  CloverProject project;
  // A missing project element yields an empty node and thus no packages, not an error.
  for (pugi::xml_node p : root.child("project").children("package")) {
    CloverPackage& pkg = project.Packages.emplace_back();
    for (pugi::xml_node f : p.children("file")) {
      CloverFile& file = pkg.Files.emplace_back();
      for (pugi::xml_node l : f.children("line")) {
        CloverLine& line = file.Lines.emplace_back();
        // All four attributes are read before the loop starts; the first error in this order is
        // returned.
        for (base::ErrorPtr err : {number(l, "num", line.Number), number(l, "count", line.Count),
                                   number(l, "falsecount", line.CountFalse), number(l, "truecount", line.CountTrue)}) {
          if (err != nullptr) return err;
        }
        line.Type = l.attribute("type").value();
      }
    }
  }
  return project;
}

base::Result<std::set<int64_t>> parseCoveredLinesFromCloverXML(std::string_view xml) {
  auto project = ParseCloverXML(xml);
  if (!project.ok()) return project.err;
  std::set<int64_t> covered;
  for (const auto& pkg : project.value.Packages) {
    for (const auto& file : pkg.Files) {
      for (const auto& line : file.Lines) {
        // Testing each counter avoids a sum that could wrap around to 0. Lines of all files land
        // in one set, so equal numbers from different files merge.
        if (line.Count != 0 || line.CountFalse != 0 || line.CountTrue != 0) covered.insert(line.Number);
      }
    }
  }
  return covered;
}

base::Result<std::vector<location::Range>> handleCloverLines(
    const std::set<int64_t>& coveredLines, const std::shared_ptr<const location::Function>& function) {
  if (function == nullptr) return base::ErrorPtr(errs::NewInternalError(errs::ErrUndefinedSymbol));
  std::vector<location::Range> ranges;
  // A fully covered body widens the result to the function's range, signature included. Without a
  // body the result is empty, not an error.
  if (function->Block != nullptr && handleCloverLinesStatement(coveredLines, *function->Block, ranges)) {
    ranges = {function->Location};
  }
  location::MergeRanges(ranges);
  return ranges;
}

}  // namespace quillmark::language::java::coverage
