/*
 * Exercises Problem as a value to print and sort and as an error to search, and checks which
 * errors count as critical. Severity and category texts are tested together with the values that
 * must raise. Expected messages are written out, which fixes the format with and without file and
 * location. The sorting tests share a helper that leaves Err and the category unset, so that
 * severity, file, location and text alone decide the order.
 */
#include "model/errors/problem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/errors/vocabulary.h"

namespace quillmark::model::errors {
namespace {

using ast::location::Location;

// The default text is the same for all problems made here, so text plays a part in the order only
// where a test passes its own.
std::shared_ptr<Problem> problem(ProblemSeverity severity, std::string file, std::optional<Location> location,
                                 std::string text = "m") {
  return std::make_shared<Problem>(nullptr, std::move(text), severity, ProblemCategoryNone, std::move(file),
                                   location);
}

TEST(Problem, Texts) {
  struct Case {
    Problem p;
    std::string want;
  };
  // "a.go" has no location, so the file is not printed either. In the row with ErrMissingType, the
  // text of Err replaces "other".
  const Case cases[] = {
      {Problem(nullptr, "no type", ProblemSeverityError, ProblemCategoryNone, "a.java", Location{3, 4}),
       "(error) no type at a.java:3:4"},
      {Problem(nullptr, "m", ProblemSeverityWarning, ProblemCategoryNone, "", Location{3, 4}), "(warning) m at 3:4"},
      {Problem(nullptr, "m", ProblemSeverityCritical, ProblemCategoryNone, "a.go"), "(critical) m"},
      {Problem(ErrMissingType, "other", ProblemSeverityUnsupported), "(unsupported) " + ErrMissingType->Message()},
      // No severity set: still a text, never a raise.
      {Problem(nullptr, "m", ProblemSeverityUnknown), "(unknown) m"},
      {Problem(nullptr, "m", ProblemSeverity{8}), "(unknown) m"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.p.Message(), c.want);
}

TEST(ProblemSeverity, NamesFatalAndRaises) {
  const char* names[] = {"internal", "error", "critical", "warning", "notice", "info", "unsupported"};
  // The names start at index 0 and the severities at 1: value 4 is checked against names[3],
  // "warning".
  for (int64_t v = 1; v <= 7; ++v) {
    EXPECT_EQ(ProblemSeverity{v}.String(), names[v - 1]);
    EXPECT_EQ(ProblemSeverity{v}.Fatal(), v < 3);
  }
  EXPECT_TRUE(ProblemSeverityUnknown.Fatal());
  // 0 and 8 are the values just outside the named range 1 to 7.
  EXPECT_THROW((void)ProblemSeverityUnknown.String(), base::InternalFailure);
  EXPECT_THROW((void)ProblemSeverity{8}.String(), base::InternalFailure);
  EXPECT_EQ(ProblemCategorySourceCode.String(), "source code");
  EXPECT_EQ(ProblemCategoryNone.String(), "");
  EXPECT_THROW((void)ProblemCategory{"x"}.String(), base::InternalFailure);
}

TEST(Problem, ContainsSearchesErrOrElseMessage) {
  // Err and Text name different causes, so the two checks reveal which of them was searched.
  Problem withErr(ErrMissingType, ErrMissingValue->Message(), ProblemSeverityError);
  EXPECT_TRUE(withErr.Contains(ErrMissingType));
  EXPECT_FALSE(withErr.Contains(ErrMissingValue));  // the message is not searched when Err is set
  Problem withoutErr(nullptr, ErrMissingValue->Message(), ProblemSeverityError);
  EXPECT_TRUE(withoutErr.Contains(ErrMissingValue));
  EXPECT_FALSE(withoutErr.Contains(nullptr));
  // Through ContainsError and a compound error.
  auto p = std::make_shared<Problem>(NewInternalError(ErrMissingType), "", ProblemSeverityError);
  // The search passes through three layers: the compound's child, the problem's Err and the
  // internal error's cause.
  EXPECT_TRUE(ContainsError(NewCompoundError(base::NewError("x"), nullptr, p), ErrMissingType));
}

TEST(Problem, SortsGravestFirstThenFileLocationText) {
  auto warnB11 = problem(ProblemSeverityWarning, "b", Location{1, 1});
  auto errB99 = problem(ProblemSeverityError, "b", Location{9, 9});
  auto errA55 = problem(ProblemSeverityError, "a", Location{5, 5});
  std::vector<std::shared_ptr<Problem>> ps = {warnB11, errB99, errA55};
  // std::sort needs a strict "less than", so equal problems must give false; hence < 0 and not <=
  // 0.
  std::sort(ps.begin(), ps.end(), [](const auto& x, const auto& y) { return x->Compare(*y) < 0; });
  // Both errors (2) come before the warning (4). Between them file "a" wins over "b" before the
  // locations are looked at. The vectors compare pointers, so the same objects must come back.
  EXPECT_EQ(ps, (std::vector<std::shared_ptr<Problem>>{errA55, errB99, warnB11}));

  EXPECT_EQ(Problem::Compare(nullptr, nullptr), 0);
  EXPECT_EQ(Problem::Compare(nullptr, errA55.get()), -1);
  EXPECT_EQ(Problem::Compare(errA55.get(), nullptr), 1);
  EXPECT_EQ(problem(ProblemSeverityError, "a", std::nullopt)->Compare(*errA55), -1);  // absent location first
  // With equal lines the column decides: 5:6 comes after 5:5.
  EXPECT_EQ(problem(ProblemSeverityError, "a", Location{5, 6})->Compare(*errA55), 1);
  EXPECT_EQ(problem(ProblemSeverityError, "a", Location{5, 5}, "l")->Compare(*errA55), -1);
  // Err and Category take no part.
  Problem x(ErrMissingType, "m", ProblemSeverityError, ProblemCategorySourceCode, "a", Location{5, 5});
  EXPECT_EQ(x.Compare(*errA55), 0);
}

TEST(Problem, Criticality) {
  // Each of these problems has severity critical, yet the results below differ: the text decides,
  // not the severity.
  auto runtime = [](std::string_view m) { return std::make_shared<Problem>(nullptr, std::string(m), ProblemSeverityCritical); };
  EXPECT_TRUE(HasCriticalProblem({base::NewError("plain")}));
  // Overflow of addition is not a listed failure but nil dereference is, and one is enough
  // wherever it stands in the list.
  EXPECT_TRUE(HasCriticalProblem({runtime(RuntimeExceptionOverflowAddition), runtime(RuntimeExceptionNilDereference)}));
  EXPECT_FALSE(HasCriticalProblem({runtime(RuntimeExceptionOverflowAddition)}));
  EXPECT_FALSE(HasCriticalProblem({}));
  EXPECT_TRUE(IsCriticalProblem(nullptr));
  EXPECT_TRUE(IsCriticalProblem(runtime(RuntimeExceptionUseAfterFree)));
  EXPECT_TRUE(IsCriticalProblem(runtime(RuntimeExceptionDivideByZero)));
  EXPECT_FALSE(IsCriticalProblem(runtime(RuntimeExceptionAssertionViolation)));
  // A record that extends a problem counts as any other error.
  struct Extended : Problem {};
  // Its Text is empty, so it would not be critical if it were taken for a plain Problem; the exact
  // type check alone makes this true.
  EXPECT_TRUE(IsCriticalProblem(std::make_shared<Extended>()));
}

TEST(ProblemSeverityForError, LooksForLowerCaseUnsupported) {
  EXPECT_EQ(ProblemSeverityForError(base::NewError("no unsupported kind")), ProblemSeverityUnsupported);
  EXPECT_EQ(ProblemSeverityForError(base::NewError("Unsupported type")), ProblemSeverityInternal);
  // The message begins with "Internal error: ", so this also checks that the word is found inside
  // a longer text.
  EXPECT_EQ(ProblemSeverityForError(NewInternalError(ErrUnsupportedType)), ProblemSeverityUnsupported);
}

}  // namespace
}  // namespace quillmark::model::errors
