// Parsing positional filter arguments.
#include "cmd/filter.h"

#include <re2/re2.h>

#include <memory>

#include "base/format.h"
#include "base/pretty.h"
#include "base/strconv.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::cmd {
namespace {

// File patterns written from the repository root that point into our own
// test-data projects, e.g. "src/language/golang/ast/testdata/loadws/a.go".
const RE2& testdataProjectRE() {
  // The two alternatives strip different amounts: "src/language/golang/ast/testdata/loadws/a.go"
  // keeps "loadws/a.go", while "src/testdata/project/a.go" also loses its project folder and keeps
  // "a.go". The leading ^ leaves "other/src/testdata/project/a.go" whole.
  static const RE2 re("^src/(?:language/(?:[^/]+/)*testdata|testdata/[^/]+)/");
  return re;
}

// Returns a view into the caller's text, which must outlive it; text of blanks only gives an empty
// view.
std::string_view trimSpace(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Go's strconv.Atoi: an optional sign, then decimal digits.
base::Result<int64_t> atoi(std::string_view text) {
  base::Result<int64_t> r = base::ParseInt(text, 10, 0);
  if (r.ok()) return r;
  // Any failure is reduced to one of two causes and wrapped anew, so the message names Atoi: "x"
  // is a syntax error, "99999999999999999999" is out of range.
  const base::ErrorPtr& cause = base::Is(r.err, base::ErrRange()) ? base::ErrRange() : base::ErrSyntax();
  return base::Result<int64_t>(std::make_shared<base::NumError>("Atoi", std::string(text), cause));
}

// Holds either a location with a null err, or an err with an empty location; callers check err
// first.
struct Position {
  model::ast::location::Location location;
  base::ErrorPtr err;
};

// Splits at the first ":" only, so "10:5:7" leaves "5:7" as the column text, which is refused as
// an invalid column. Signs pass, and no bounds are checked here.
Position parseLineAndColumn(std::string_view text) {
  size_t colon = text.find(':');
  std::string_view linePart = text.substr(0, colon);
  base::Result<int64_t> line = atoi(linePart);
  if (!line.ok()) {
    return {{}, model::errors::NewCompoundError(model::errors::ErrInvalidLine, base::MakeData(std::string(linePart)),
                                                line.err)};
  }
  if (colon == std::string_view::npos) return {{line.value, 1}, nullptr};
  std::string_view columnPart = text.substr(colon + 1);
  base::Result<int64_t> column = atoi(columnPart);
  if (!column.ok()) {
    return {{}, model::errors::NewCompoundError(model::errors::ErrInvalidColumn,
                                                base::MakeData(std::string(columnPart)), column.err)};
  }
  return {{line.value, column.value}, nullptr};
}

}  // namespace

base::Result<model::AnalyzeFilter> ParseFilterArgument(std::string_view argument) {
  model::AnalyzeFilter filter;
  std::string_view file;
  // Looked for before the single ":", which would otherwise cut "a.go::F" inside the separator.
  // With "::" present no range is parsed: "a.go:10::F" gives the file "a.go:10" and the symbol
  // "F".
  if (size_t sep = argument.find("::"); sep != std::string_view::npos) {
    file = argument.substr(0, sep);
    filter.Symbol = std::string(argument.substr(sep + 2));
  } else {
    size_t colon = argument.find(':');
    file = argument.substr(0, colon);
    if (colon != std::string_view::npos) {
      std::string_view positions = argument.substr(colon + 1);
      // Only the first "-" separates start and end. "1-2:-3" gives start 1:1 and end 2:-3, while
      // "-3" has an empty start and fails as an invalid line.
      size_t dash = positions.find('-');
      Position start = parseLineAndColumn(positions.substr(0, dash));
      if (start.err != nullptr) return start.err;
      // Without a "-" the range is a single point: "10:5" becomes 10:5 to 10:5.
      Position end = start;
      if (dash != std::string_view::npos) {
        end = parseLineAndColumn(positions.substr(dash + 1));
        if (end.err != nullptr) return end.err;
      }
      filter.Range = model::ast::location::Range{start.location, end.location};
    }
  }
  // Consume moves input past the matched prefix and leaves it alone when nothing matches, so other
  // file patterns go through unchanged.
  re2::StringPiece input(file.data(), file.size());
  if (RE2::Consume(&input, testdataProjectRE())) file = std::string_view(input.data(), input.size());
  filter.File = std::string(file);
  return filter;
}

base::Result<model::AnalyzeFilters> ParseFilterArguments(const std::vector<std::string>& arguments) {
  model::AnalyzeFilters filters;
  for (const std::string& argument : arguments) {
    std::string_view text = trimSpace(argument);
    if (text.empty()) continue;
    base::Result<model::AnalyzeFilter> filter = ParseFilterArgument(text);
    if (!filter.ok()) return filter.err;
    // Validation runs before the filter is stored, and an early return drops the filters gathered
    // so far.
    if (base::ErrorPtr err = filter.value.Validate(); err != nullptr) return err;
    filters.push_back(std::move(filter.value));
  }
  return filters;
}

// The argument has to be the one that caused err, because the expression quoted in the message is
// cut out of it again.
std::optional<std::string> FilterRefusal(const std::string& argument, const base::ErrorPtr& err) {
  if (model::errors::ContainsError(err, model::errors::ErrInvalidRegex)) {
    const size_t cut = argument.find("::");
    // Cuts at the first "::" just as ParseFilterArgument does, so "a.go::b::c" yields "b::c".
    const std::string expression = cut == std::string::npos ? argument : argument.substr(cut + 2);
    RE2::Options options;
    // The expression is compiled again only to obtain RE2's complaint; without this option RE2
    // would also log the failure itself.
    options.set_log_errors(false);
    RE2 re(expression, options);
    return base::Format("the function expression %q is no valid regular expression (RE2 syntax): %s", expression,
                        re.error());
  }
  if (model::errors::ContainsError(err, model::ErrBadPattern)) {
    return std::string(
        "a file pattern names files inside the workspace: it may not contain \".\" or \"..\" path elements");
  }
  if (model::errors::ContainsError(err, model::errors::ErrInvalidFilter)) {
    return std::string("a filter takes a function expression or a source range, not both");
  }
  return std::nullopt;
}

}  // namespace quillmark::cmd
