// Positional filter arguments of the test commands: "file", "file::regex" and
// "file:line[:column][-line[:column]]", turned into AnalyzeFilter records.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "model/filter.h"

namespace quillmark::cmd {

// The filters of the non-blank arguments (each trimmed first), in argument
// order, each checked with AnalyzeFilter::Validate. The first parse or
// validation error is returned unchanged, with no filters.
[[nodiscard]] base::Result<model::AnalyzeFilters> ParseFilterArguments(const std::vector<std::string>& arguments);

// One argument. "::" splits file pattern and function expression (the
// expression may contain "::" itself); else the first ":" splits off a
// position range "L[:C][-L[:C]]" (missing column 1, missing end = start).
// A file pattern written relative to the source tree of our own test-data
// projects loses that prefix. A position that is no decimal number gives a
// CompoundError of ErrInvalidLine or ErrInvalidColumn with the text as data
// and the conversion error as child. The record is not validated here.
[[nodiscard]] base::Result<model::AnalyzeFilter> ParseFilterArgument(std::string_view argument);

// Why a filter argument is refused, in the user's terms, when the error is
// one of the filter's own refusals (a function expression that is no
// regular expression, with RE2's complaint; a file pattern that climbs out
// of the workspace; a range together with an expression); none for any
// other error.
[[nodiscard]] std::optional<std::string> FilterRefusal(const std::string& argument, const base::ErrorPtr& err);

}  // namespace quillmark::cmd
