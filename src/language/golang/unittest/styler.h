// Writing generated tests into a Go test file: the styler interface of the two
// test styles (basic: one test function per test; table-driven: one test
// function per tested function, one validate call per test), test function
// names, and the positions of the added tests.
//
// The test file is edited as text: a styler writes the new functions and
// statements as Go source, and the front end's edit mode splices them (with
// the imports they need) into the formatted file, so that the user's
// comments, blank lines and other functions stay as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "language/golang/ast/frontend.h"
#include "language/golang/ast/generator.h"
#include "model/analyze.h"
#include "model/project.h"
#include "model/symbol.h"

namespace quillmark::language::golang::unittest {

// Where an added test begins and where an editor puts the cursor, as file
// offsets plus one in the returned text (0: none).
struct Positions {
  int64_t Begin = 0;
  int64_t Cursor = 0;
};

// The finished test file.
struct TestFileResult {
  std::string Source;              // formatted text
  ast::SourceFile File;            // its syntax tree (offsets into Source)
  std::vector<Positions> Tests;    // one per added test, in order of addition
  // Test functions a skeleton request did not add because the file already
  // has a function of that name (left as it is).
  std::vector<std::string> Skipped;
};

class TestStyler {
 public:
  virtual ~TestStyler() = default;
  // Adds one test (test.Test set) or, without test data, the skeleton of a
  // test of test.Symbol. An error abandons the file.
  [[nodiscard]] virtual base::ErrorPtr AddTest(model::AnalyzeTest& test) = 0;
  // Splices everything added into the file; call once, at the end.
  [[nodiscard]] virtual base::Result<TestFileResult> TestFile() = 0;
};

// The prefix of generated basic-style test function names.
inline constexpr std::string_view QuillmarkTestNamePrefix = "Quillmark";

// A styler for the test file with the text source (an existing file, or a
// new one holding only its package clause). The generator must outlive the
// styler; its UsedPackages grow while tests are added. Fails with the
// formatter's error for a text that does not parse, and with
// ErrUnsupportedTestStyle (internal, with the value) for another style.
[[nodiscard]] base::Result<std::unique_ptr<TestStyler>> TestStylerForSymbol(const ast::Frontend& frontend,
                                                                          const std::string& source,
                                                                          ast::Generator& generator,
                                                                          model::UnitTestStyle style);

// "Test", prefix, the title-cased parts of the symbol's name without its
// package path (a method gives type and method name), suffix.
[[nodiscard]] std::string TestFunctionNameForSymbol(const model::Symbol& symbol, std::string_view prefix,
                                                    std::string_view suffix);
// The basic style's name of a generated test: TestQuillmark<Parts><ID>.
[[nodiscard]] std::string TestFunctionNameForAnalyzeTest(const model::AnalyzeTest& test);

// The first letter of every word in title case; a word starts at the start
// and after every character that is not a letter, a digit or "_".
[[nodiscard]] std::string TitleCase(std::string_view text);

// The text of a new test file for a Go source file: its package clause, read
// from the source's own clause (a package's name need not be its folder's).
// ErrNoPackageStatementFound when the source has none.
[[nodiscard]] base::Result<std::string> NewTestFileSource(std::string_view goSource);

}  // namespace quillmark::language::golang::unittest
