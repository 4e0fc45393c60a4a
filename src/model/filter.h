// Filters that select the source files and functions a run analyses.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.h"
#include "base/json_writer.h"
#include "base/pretty.h"
#include "base/result.h"
#include "model/ast/location/location.h"

namespace quillmark::model {

// The glob facility's error for a malformed or refused pattern.
inline const base::ErrorPtr ErrBadPattern = base::NewError("syntax error in pattern");

// Whether the glob pattern matches the whole path. Both use "/" as separator;
// "*", "?" and "[...]" ("[^...]" negated, ranges with "-") never match "/",
// a path segment "**" matches any number of segments (also none). Within a
// segment the syntax and answers are those of Go's path.Match: "?" and a class
// take one UTF-8 character. A malformed class anywhere in the pattern gives
// ErrBadPattern, whether or not the match gets that far. A backslash is an
// ordinary character (callers turn backslashes into "/" first). Time grows
// with segments of pattern times segments of path, whatever the number of "**".
[[nodiscard]] base::Result<bool> GlobMatch(std::string_view pattern, std::string_view path);

// One selection: a file glob, a function-name expression and an optional
// source range. Empty File or Symbol select everything.
struct AnalyzeFilter : public base::Printable {
  std::string File;
  std::string Symbol;
  std::optional<ast::location::Range> Range;

  AnalyzeFilter() = default;
  AnalyzeFilter(std::string file, std::string symbol, std::optional<ast::location::Range> range = std::nullopt)
      : File(std::move(file)), Symbol(std::move(symbol)), Range(range) {}

  // Rejects a symbol expression together with a range (ErrInvalidFilter),
  // a file pattern with dot segments or of ".." alone (ErrBadPattern: a file
  // filter never reaches outside the workspace) and a symbol expression that
  // does not compile (ErrInvalidRegex); each as an internal error with the
  // offending value as data.
  [[nodiscard]] base::ErrorPtr Validate() const;
  // Whether the file path (and, when given, the qualified function name)
  // passes the filter. The range takes no part.
  [[nodiscard]] base::Result<bool> MatchesFileAndSymbol(std::string_view filePath,
                                                        const std::optional<std::string>& symbolName) const;
  // The paths below directoryPath (relative to it, in walk order) that the
  // file pattern matches. Directory symlinks are not followed, so no match
  // lies outside the directory.
  [[nodiscard]] base::Result<std::vector<std::string>> MatchDirectory(const std::string& directoryPath) const;

  void WriteJson(base::JsonWriter& w) const;
  [[nodiscard]] base::ErrorPtr ReadJson(const nlohmann::json& v);
  [[nodiscard]] base::PrettyValue ToPretty() const override;
};

using AnalyzeFilters = std::vector<AnalyzeFilter>;

// True for an empty list; else whether some filter matches, stopping at the
// first match or the first error.
[[nodiscard]] base::Result<bool> EmptyOrAnyMatch(const AnalyzeFilters& filters, std::string_view filePath,
                                                 const std::optional<std::string>& symbolName);

// Globs every filter over directoryPath and collects the matches; then widens
// each filter naming a directory to everything below it ("pkg" becomes
// "pkg/**") and "*" to "**". The filters change in place; the matches come
// from the patterns as written. The first error ends the operation.
[[nodiscard]] base::Result<std::vector<std::string>> MatchDirectory(AnalyzeFilters& filters,
                                                                    const std::string& directoryPath);

}  // namespace quillmark::model
