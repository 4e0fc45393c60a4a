// The run summary.
#include "cmd/quillmark-local/cmd/summary.h"

#include <algorithm>
#include <set>
#include <vector>

#include "bytesutil/bytesutil.h"

namespace quillmark::cmd::quillmark_local::cmd {
namespace {

// This string is both a key of the table and the name of the catch-all. SummaryFromResult looks
// each kind up with at(), which throws on a missing key, so the two must stay the same.
constexpr std::string_view kOtherIssues = "other issues";

}  // namespace

const std::map<std::string, std::string>& ProblemKindToExplanation() {
  static const std::map<std::string, std::string> table = {
      {"not all elements have the same type",
       "Arguments of a function call do not match the parameter types. This usually\n"
       "occurs if a called method is removed due to some other problem e.g. an\n"
       "unknown type, and another method with the same name is selected to be called.\n"},
      {std::string(kOtherIssues), "Uncategorized problems."},
      {"unknown function",
       "Functions could not be resolved. This occurs if a called function is\n"
       "removed due to some other problem e.g. an unknown type.\n"},
      {"unknown import", "Imports could not be resolved. This is likely due to missing dependencies.\n"},
      {"unknown type",
       "Types could not be resolved. This could be because of missing dependencies\n"
       "or a consequence of some other problem.\n"},
      {"unsupported type",
       "Types required for analysis are not supported. This can include raw generics,\n"
       "or reflection types like \u201cjava.lang.Class\u201d.\n"},
  };
  return table;
}

// Works in passes over the same problem list: fill in missing texts, count by kind, collect source
// paths, then count what the tests reveal. The text is put together only at the end, from those
// counts.
base::Result<std::string> SummaryFromResult(model::Result& result) {
  static const std::vector<model::AnalyzeProblemPtr> noProblems;
  // An absent list reads as an empty one. The fallback is static so that the reference stays valid
  // for the whole call.
  const auto& problems = result.Problems.has_value() ? *result.Problems : noProblems;
  for (const auto& p : problems) {
    // Must come before the counting, which looks at Text alone: a wrapped internal error with an
    // empty text would otherwise pass for a user problem.
    if (p != nullptr && p->Text.empty() && p->Err != nullptr) p->Text = p->Err->Message();
  }

  // The table's kinds in name order (the map's order is byte order), then
  // the catch-all.
  std::vector<ProblemExplanation> explanations;
  for (const auto& [kind, explanation] : ProblemKindToExplanation()) explanations.push_back({0, kind});
  ProblemExplanation otherIssues{0, std::string(kOtherIssues)};
  int64_t userProblems = 0;
  for (const auto& p : problems) {
    // A notice (a function left out along with its file, say) repeats
    // what another problem says: it is no problem of its own.
    if (p == nullptr || p->Severity == model::errors::ProblemSeverityNotice) continue;
    const std::string& message = p->Text;
    if (message.find("Internal error") == std::string::npos) {
      ++userProblems;
      continue;
    }
    // The kind may stand anywhere in the message, and the first match wins. A message naming both
    // "unknown type" and "unknown function" counts once, for "unknown function", which sorts
    // first.
    auto kind = std::find_if(explanations.begin(), explanations.end(), [&](const ProblemExplanation& e) {
      return message.find("Internal error: " + e.Kind) != std::string::npos;
    });
    ++(kind != explanations.end() ? kind->Count : otherIssues.Count);
  }
  // The sort is stable, so kinds with equal counts keep their name order and the text is the same
  // from run to run.
  std::stable_sort(explanations.begin(), explanations.end(),
                   [](const ProblemExplanation& a, const ProblemExplanation& b) { return a.Count > b.Count; });
  // After the descending sort the zero counts form the tail, so cutting from the first zero
  // removes them all. With no zero, find_if gives end() and nothing is erased.
  explanations.erase(std::find_if(explanations.begin(), explanations.end(),
                                  [](const ProblemExplanation& e) { return e.Count == 0; }),
                     explanations.end());
  // Added after the sort so that the catch-all comes last even when its count is the highest.
  if (otherIssues.Count > 0) explanations.push_back(otherIssues);

  // A set, since one file can turn up as an analysed file, as the origin of a problem and as a
  // bare file name, but counts once. Three analysed files and a problem in a fourth give "3 out of
  // 4".
  std::set<std::string> paths;
  size_t files = 0;
  if (result.Files.has_value()) {
    files = result.Files->size();
    for (const auto& f : *result.Files) {
      if (f != nullptr) paths.insert(f->Path);
    }
  }
  for (const auto& p : problems) {
    if (p != nullptr && p->Origin.File != nullptr) paths.insert(p->Origin.File->Path);
  }
  for (const auto& p : problems) {
    if (p != nullptr && !p->File.empty()) paths.insert(p->File);
  }
  // The tests that reveal a problem are counted as tests (never more than
  // the tests generated); the user's problems that no test shows (a source
  // file that does not compile, say) are counted on a line of their own.
  size_t tests = 0;
  int64_t revealing = 0;
  int64_t revealed = 0;
  if (result.Tests.has_value()) {
    for (const auto& test : *result.Tests) {
      if (test == nullptr) continue;
      ++tests;
      if (test->Result == nullptr) continue;
      int64_t own = 0;
      for (const auto& p : test->Result->Problems) {
        if (p != nullptr && p->Text.find("Internal error") == std::string::npos) ++own;
      }
      revealed += own;
      if (own > 0) ++revealing;
    }
  }
  // One problem listed by two tests adds two to revealed, so the difference is held at zero. With
  // three user problems, one of them shown by a test, two remain.
  const int64_t untested = userProblems > revealed ? userProblems - revealed : 0;

  std::string text = "Analyzed " + std::to_string(files) + " out of " + std::to_string(paths.size()) +
                     " source files\nGenerated " + std::to_string(tests) + " tests, of which " +
                     std::to_string(revealing) + (revealing == 1 ? " reveals" : " reveal") + " potential problems";
  if (untested > 0) {
    text += "\nFound " + std::to_string(untested) + (untested == 1 ? " problem" : " problems") +
            " that no test shows (listed above)";
  }
  if (explanations.empty()) return text;
  text += "\nThe following issues prevent a full analysis:\n\n";
  for (const ProblemExplanation& e : explanations) {
    text += "* " + std::to_string(e.Count) + (e.Count > 1 ? " cases" : " case") + " of \"" + e.Kind + "\"\n";
    // An explanation that ends with a line feed gets a second one here, which leaves a blank line
    // before the next entry. "Uncategorized problems." has none, so the text ends with a single
    // line feed.
    text += "\tDescription: " + bytesutil::PrefixContinuationLinesWith(ProblemKindToExplanation().at(e.Kind), "  ") +
            "\n";
  }
  return text;
}

}  // namespace quillmark::cmd::quillmark_local::cmd
