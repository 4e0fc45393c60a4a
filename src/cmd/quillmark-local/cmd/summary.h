// The summary of a test-generation run: analysed files, generated tests, the
// problems they reveal and the kinds of internal problems that prevented a
// full analysis, each with an explanation.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/result.h"
#include "model/result.h"

namespace quillmark::cmd::quillmark_local::cmd {

// One line of the summary: how many internal problems of a kind were found.
struct ProblemExplanation {
  int64_t Count = 0;
  std::string Kind;
};

// The problem kinds and their explanations; multi-line explanations end with
// a line feed.
[[nodiscard]] const std::map<std::string, std::string>& ProblemKindToExplanation();

// The summary text. Problems without message that wrap an error get that
// error's text as message first (the result keeps it). A problem whose
// message lacks "Internal error" counts as revealed by the tests; the others
// count for the first kind (in name order) that follows "Internal error: " in
// their message, or else for "other issues". The text is made with plain
// formatting and has no failure of its own.
[[nodiscard]] base::Result<std::string> SummaryFromResult(model::Result& result);

}  // namespace quillmark::cmd::quillmark_local::cmd
