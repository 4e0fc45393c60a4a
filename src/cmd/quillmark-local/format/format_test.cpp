// Golden texts of problem and error lines.
#include "cmd/quillmark-local/format/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "language/fake_adapter_test.h"
#include "model/analyze.h"
#include "model/ast/builders.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::cmd::quillmark_local::format {
namespace {

using model::ast::location::Location;
using model::errors::Problem;

// The wrapped error is null, so problemParameters builds the line from the problem's own text,
// even an empty one, and does not descend into another error.
std::shared_ptr<Problem> problem(std::string text, model::errors::ProblemSeverity severity, std::string file,
                                 std::optional<Location> location) {
  return std::make_shared<Problem>(nullptr, std::move(text), severity, model::errors::ProblemCategoryNone,
                                   std::move(file), location);
}

// Each part drops out by itself. A location is printed only after a file path, so the third case
// loses its 3:7, and an unknown severity leaves no name or colon behind. Without an adapter the
// message is the problem's text as it stands.
TEST(FormatErrorTest, ProblemLines) {
  struct Case {
    base::ErrorPtr err;
    std::string want;
  };
  auto warning = model::errors::ProblemSeverityWarning;
  const std::vector<Case> cases = {
      {problem("x", warning, "a.go", Location{3, 7}), "a.go:3:7: warning: x"},
      {problem("x", warning, "a.go", std::nullopt), "a.go: warning: x"},
      {problem("x", warning, "", Location{3, 7}), "warning: x"},
      {problem("x", model::errors::ProblemSeverityUnknown, "", std::nullopt), "x"},
      {problem("x", model::errors::ProblemSeverityInternal, "pkg/a.go", Location{1, 2}),
       "pkg/a.go:1:2: internal error: x"},
      // Trimmed first, then continuation lines indented.
      {problem(" first\nsecond\n", warning, "a.go", std::nullopt), "a.go: warning: first\n\tsecond"},
      {base::NewError("plain\ntext"), "plain\n\ttext"},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(nullptr, c.err, true), c.want);
}

// Data a user can act on: a literal as written, a time span in words, never
// a dump of the model's records.
TEST(FormatErrorTest, DataWhileHidden) {
  struct Case {
    base::DataPtr data;
    std::string want;
  };
  // The three rows take three ways through plain(): a model node prints itself, quotes included;
  // 60'000'000'000 under the type name time.Duration is 60 seconds and reads 1m0s; other data
  // falls through to the %v form, which puts no quotes around a text.
  const std::vector<Case> cases = {
      {model::ast::NewLiteral("\xc3\xa9t\xc3\xa9", model::ast::TypeString32WithUCS2),
       "unsupported: unsupported unicode character\n\tdata: \"\xc3\xa9t\xc3\xa9\""},
      {base::MakeData(base::PrettyValue::Int(60'000'000'000, "time.Duration")),
       "unsupported: unsupported unicode character\n\tdata: 1m0s"},
      {base::MakeData("text"), "unsupported: unsupported unicode character\n\tdata: text"},
  };
  for (const Case& c : cases) {
    // The wrapped text contains "unsupported", which is what turns the expected prefix from
    // "internal error" into "unsupported".
    auto err = model::errors::NewInternalError(base::NewError("unsupported unicode character"), c.data);
    std::string shown = Error(nullptr, err, true);
    EXPECT_EQ(shown, c.want);
    // A pointer to a record prints with a leading &, as in &errors.InternalError{, so finding none
    // shows that no record was dumped.
    EXPECT_EQ(shown.find("&"), std::string::npos) << shown;
  }
  // Nested in another error, the literal is shown the same way.
  auto nested = model::errors::NewInternalError(model::errors::NewInternalError(
      base::NewError("unsupported"), model::ast::NewLiteral("x", model::ast::TypeString32WithUCS2)));
  // The inner error passes through tabbed() twice, once as the text of the outer error and once as
  // part of the whole line, hence two tabs before "x".
  EXPECT_EQ(Error(nullptr, nested, true), "unsupported: Internal error: unsupported:\n\t\t\"x\"");
}

// A refusal reads as one: an internal error whose own text says what is
// unsupported, and a problem of that severity whatever it wraps. A true
// fault stays an internal error, even where its data or trace names
// something unsupported.
TEST(FormatErrorTest, RefusalsAreNoInternalErrors) {
  // Without data the "data:" line is left out altogether.
  const auto internal = [](const char* text, base::DataPtr data = nullptr) {
    return model::errors::NewInternalError(base::NewError(text), std::move(data));
  };
  // Two rules meet here. For an internal error only the wrapped error's text is searched for
  // "unsupported", so the same word in the data of the second row changes nothing. For a problem
  // without text the wrapped error's severity wins over Critical, but not over Unsupported:
  // "missing body" reads as an internal error under the first and as a refusal under the second.
  const struct {
    base::ErrorPtr err;
    std::string want;
  } cases[] = {
      {internal("unsupported AST node", base::MakeData("SynchronizedStmt")),
       "unsupported: unsupported AST node\n\tdata: SynchronizedStmt"},
      {internal("malformed data", base::MakeData("java/lang/Quillmark//unsupported")),
       "internal error: malformed data\n\tdata: java/lang/Quillmark//unsupported"},
      {std::make_shared<Problem>(internal("unsupported node"), "", model::errors::ProblemSeverityUnsupported),
       "unsupported: unsupported node"},
      {std::make_shared<Problem>(internal("missing body"), "", model::errors::ProblemSeverityUnsupported),
       "unsupported: missing body"},
      {std::make_shared<Problem>(internal("missing body"), "", model::errors::ProblemSeverityCritical),
       "internal error: missing body"},
      {std::make_shared<Problem>(nullptr, "p/q//m is not supported for these inputs",
                                 model::errors::ProblemSeverityUnsupported),
       "unsupported: p/q//m is not supported for these inputs"},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(nullptr, c.err, true), c.want);
}

TEST(FormatErrorTest, InternalAndCompoundErrorsWhileHidden) {
  auto internal = model::errors::NewInternalError(base::NewError("wrapped\ninner"), base::MakeData("the data"));
  // "inner" continues the wrapped text and is indented twice, while "data:" starts a part of its
  // own and is indented only by the final pass over the whole line.
  EXPECT_EQ(Error(nullptr, internal, true), "internal error: wrapped\n\t\tinner\n\tdata: the data");
  auto bare = model::errors::NewInternalError(model::errors::ErrMalformedData);
  EXPECT_EQ(Error(nullptr, bare, true), "internal error: malformed data");
  // An internal error inside another shows its text and data, never its trace.
  auto twice = model::errors::NewInternalError(internal);
  // Data of a nested error goes through sourceLike() and keeps its quotes, unlike the top-level
  // data above, which plain() prints bare.
  EXPECT_EQ(Error(nullptr, twice, true), "internal error: Internal error: wrapped\n\t\tinner:\n\t\t\"the data\"");
  // Internal, compound, internal, internal: hiddenText() has to recurse through every level, since
  // one level printed by its own message would bring its trace along.
  auto inCompound = model::errors::NewInternalError(
      model::errors::NewCompoundError(base::NewError("current"), nullptr, model::errors::NewInternalError(bare)));
  EXPECT_EQ(Error(nullptr, inCompound, true).find("Stacktrace"), std::string::npos) << Error(nullptr, inCompound, true);

  auto compound = model::errors::NewCompoundError(base::NewError("current"), nullptr, base::NewError("child"));
  // The leading "error:" is the label of the compound's current error, not a severity; a compound
  // error sets none.
  EXPECT_EQ(Error(nullptr, compound, true), "error: current\n\tchild error: child");
  auto withData = model::errors::NewCompoundError(base::NewError("current"), base::MakeData("d"), nullptr);
  EXPECT_EQ(Error(nullptr, withData, true), "error: current\n\tdata: d");
}

TEST(FormatErrorTest, NoStackTraceWhileHiddenWhereverTheInternalErrorSits) {
  auto internal = model::errors::NewInternalError(base::NewError("invalid encoding"), base::MakeData("d"));
  // Here the trace is already part of the message text. The parts are copied unchanged, so only
  // the WithoutStackTraces() pass in FormatParametersFromError can remove it.
  auto message = std::make_shared<model::AnalyzeProblem>();
  message->Text = "Internal error: invalid encoding:\n\"d\"\nStacktrace: main+0x1\n";
  message->Severity = model::errors::ProblemSeverityError;
  struct Case {
    base::ErrorPtr err;
    std::string want;
  };
  const Case cases[] = {
      // A problem whose message was made from an internal error's text.
      {message, "error: Internal error: invalid encoding:\n\t\"d\""},
      // A plain error that embeds one.
      {base::NewError("could not render: " + internal->Message()),
       "could not render: Internal error: invalid encoding:\n\t\"d\""},
      {model::errors::NewCompoundError(internal, nullptr, internal),
       "error: Internal error: invalid encoding:\n\t\t\"d\"\n\tchild error: Internal error: invalid "
       "encoding:\n\t\t\"d\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Error(nullptr, c.err, true), c.want);
    // Shown in full otherwise.
    std::string shown = Error(nullptr, c.err, false);
    // Records name the field StackTrace while message texts write Stacktrace; lower case lets one
    // search find both. The unsigned char parameter matters because std::tolower is undefined for
    // negative values other than EOF.
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_NE(shown.find("stacktrace"), std::string::npos) << shown;
  }
}

TEST(FormatErrorTest, InternalErrorsShownAsRecords) {
  auto internal = model::errors::NewInternalError(base::NewError("wrapped"), base::MakeData("the data"));
  std::string text = Error(nullptr, internal, false);
  // rfind with position 0 matches only at the start, so this checks the prefix.
  EXPECT_EQ(text.rfind("internal error: &errors.InternalError{\n", 0), 0u) << text;
  // One tab is the record's own indentation, turned from four blanks, and the other comes from
  // indenting continuation lines in Error().
  EXPECT_NE(text.find("\t\tErr:"), std::string::npos) << text;
  EXPECT_NE(text.find("s:\"wrapped\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"the data\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\n "), std::string::npos) << "indentation is by tabs: " << text;
  EXPECT_EQ(text.find("\\n"), std::string::npos) << "line breaks are written out: " << text;
}

TEST(FormatErrorTest, ProblemsTakeFilesFromOriginsAndPartsFromWrappedErrors) {
  auto analyzed = std::make_shared<model::AnalyzeProblem>();
  analyzed->Text = "x";
  analyzed->Severity = model::errors::ProblemSeverityError;
  analyzed->Origin.File = std::make_shared<model::ProjectFile>();
  analyzed->Origin.File->Path = "pkg/b.go";
  // The origin's path stands in only while the problem's own File is empty; once that is set
  // below, it wins.
  EXPECT_EQ(Error(nullptr, analyzed, true), "pkg/b.go: error: x");
  analyzed->File = "own.go";
  EXPECT_EQ(Error(nullptr, analyzed, true), "own.go: error: x");

  auto wrapping = std::make_shared<Problem>(model::errors::NewInternalError(base::NewError("deep")), "",
                                            model::errors::ProblemSeverityWarning, model::errors::ProblemCategoryNone,
                                            "a.go", Location{4, 2});
  // File and location are filled in from the outer problem because the internal error has neither,
  // but its severity is already set and so outranks the warning.
  EXPECT_EQ(Error(nullptr, wrapping, true), "a.go:4:2: internal error: deep");
  auto wrappingPlain =
      std::make_shared<Problem>(base::NewError("plain"), "", model::errors::ProblemSeverityWarning,
                                model::errors::ProblemCategoryNone, "a.go", std::nullopt);
  // A plain error has no severity, so the outer warning is used.
  EXPECT_EQ(Error(nullptr, wrappingPlain, true), "a.go: warning: plain");
}

// Only the message is trimmed, not the finished line, so an empty message leaves the blank after
// "info:" in place.
TEST(FormatErrorTest, AdapterMessageAndUnknownSeverity) {
  language::testing::FakeAdapter adapter("fake", "fake");
  // The fake adapter's readable message is empty: the problem's own text is
  // not used when an adapter is given.
  EXPECT_EQ(Error(&adapter, problem("x", model::errors::ProblemSeverityInfo, "a.go", Location{1, 1}), true),
            "a.go:1:1: info: ");
  // The names cover 0 to 7, which makes 8 the first value out of range.
  EXPECT_THROW((void)Error(nullptr, problem("x", model::errors::ProblemSeverity{8}, "", std::nullopt), true),
               base::InternalFailure);
}

TEST(FormatAsGoCodeTest, EscapesWrittenOutAndBlanksTurnedIntoTabs) {
  auto value = base::PrettyValue::Record(
      "main.T", {{"A", base::PrettyValue::String("line1\nline2\tx")},
                 {"B", base::PrettyValue::Record("main.U", {{"C", base::PrettyValue::Int(1, "int8")}})}});
  // C starts behind eight blanks: the first replacement turns the four after the line break into a
  // tab, the second turns the four after that tab into another. Deeper levels need further rounds,
  // so the loop runs until the length stays the same. The two blanks after "A:" are too few to
  // match, and line2 gets no indentation because its line break was inside the text.
  EXPECT_EQ(FormatAsGoCode(value), "main.T{\n\tA:  \"line1\nline2\tx\",\n\tB:  main.U{\n\t\tC:  int8(1),\n\t},\n}");
}

}  // namespace
}  // namespace quillmark::cmd::quillmark_local::format
