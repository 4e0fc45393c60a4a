// What the adapters share around test files and source lines: the one-file
// check of a batch of tests, writing a rendered test file, the coverable
// lines of a source file and camel-case names.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "language/adapter.h"
#include "model/ast/location/location.h"

namespace quillmark::model {
struct Symbol;
}

namespace quillmark::language {

struct UnitTestTargets {
  std::string path;
  std::string package;
  std::string language;
  ErrorPtr err;
};

// The common source file, package and language of the batch (all empty for
// an empty batch). Tests of another file, package or language (checked in
// this order, test by test) give the matching ErrCanOnlyGenerateUnitTestsFor…
// value unwrapped, with three empty texts.
[[nodiscard]] UnitTestTargets CheckUnitTestTargets(const AnalyzeTests& ts);

// Renders the tests through a and writes the file (folders 0700, file 0600);
// returns its path. The adapter's error comes back unchanged, file-system
// failures as internal errors with the file path as data.
[[nodiscard]] base::Result<std::string> WriteUnitTest(const std::string& cachePath, const std::string& dataPath,
                                                      Adapter& a, const AnalyzeTests& ts);

// lines holds one range per line of a source file (the zero range for a blank
// line). Every line outside the source ranges of the non-implicit functions
// of symbols is set to the zero range, in place; lines is returned.
std::vector<model::ast::location::Range>& CoverableLines(
    std::vector<model::ast::location::Range>& lines, const std::vector<std::shared_ptr<model::Symbol>>& symbols);

// Removes every occurrence of separator from in (by code points), upper-casing
// the character after each occurrence that neither begins nor ends the text.
// An empty separator gives the empty text.
[[nodiscard]] std::string ConvertNameToCamel(std::string_view in, std::string_view separator);

}  // namespace quillmark::language
