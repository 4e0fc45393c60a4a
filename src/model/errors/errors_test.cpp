/*
 * Fixes how errors nest and how they print. Named causes are buried in internal, compound and
 * wrapped errors, and ContainsError has to find them or pass them by; other tests spell out the
 * whole text that Message builds for each combination of set fields. Where the full text is
 * compared against a literal, the InternalError is built directly with a given trace string, since
 * a captured trace varies with the build. The last two tests capture real traces and look at the
 * first frame and at the size limit.
 */
#include "model/errors/errors.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/errors/vocabulary.h"

namespace quillmark::model::errors {
namespace {

using base::DataPtr;
using base::PrettyValue;

// Serves as the data of an error. Expected texts obtain its printed form from PrettyFormat, so a
// new pretty-print layout does not break them.
DataPtr node() { return base::MakeData(PrettyValue::Record("ast.Identifier", {{"Name", PrettyValue::String("x")}})); }

TEST(ContainsError, FindsNamedCausesAtAnyDepth) {
  auto internal = NewInternalError(ErrMissingType, node());
  auto other = base::NewError("other");
  struct Case {
    const char* name;
    ErrorPtr err;
    ErrorPtr search;
    bool want;
  };
  // The two "wrapped" rows mark a boundary: the wrap chain leads to ErrMissingType itself, but an
  // InternalError beneath a wrapper is not asked for its own cause. The equal-text rows use fresh
  // error objects, so identity cannot be what matches.
  const Case cases[] = {
      {"the value itself", ErrMissingType, ErrMissingType, true},
      {"internal error", internal, ErrMissingType, true},
      {"compound child", NewCompoundError(other, nullptr, internal), ErrMissingType, true},
      {"compound current", NewCompoundError(internal, nullptr, other), ErrMissingType, true},
      {"compound of compound", NewCompoundError(other, nullptr, NewCompoundError(other, node(), internal)),
       ErrMissingType, true},
      {"equal text made elsewhere", base::NewError(ErrMissingType->Message()), ErrMissingType, true},
      {"search by equal text", internal, base::NewError(ErrMissingType->Message()), true},
      {"wrapped", base::WrapError("loading", ErrMissingType), ErrMissingType, true},
      {"wrapped internal error is not searched", base::WrapError("loading", internal), ErrMissingType, false},
      {"data is not searched", NewInternalError(other, base::MakeData(ErrMissingType->Message())), ErrMissingType,
       false},
      {"compound without child searches current only", NewCompoundError(other, nullptr, nullptr), ErrMissingType,
       false},
      {"different cause", NewInternalError(ErrMissingValue, node()), ErrMissingType, false},
      {"empty search", internal, nullptr, false},
      {"empty error", nullptr, ErrMissingType, false},
      {"both empty", nullptr, nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ContainsError(c.err, c.search), c.want) << c.name;
}

TEST(InternalError, TextsByWhichFieldsAreSet) {
  auto cause = base::NewError("cause");
  auto below = base::NewError("below");
  auto data = node();
  std::string pretty = base::PrettyFormat(data);
  struct Case {
    DataPtr data;
    std::string trace;
    std::string want;
  };
  // The colon after the cause appears only when data or a trace follows. With a trace alone,
  // "Stacktrace:" takes the line where the data would begin.
  const Case cases[] = {
      {data, "main.f()\n", "Internal error: cause:\n" + pretty + "\nStacktrace: main.f()\n"},
      {nullptr, "main.f()\n", "Internal error: cause:\nStacktrace: main.f()\n"},
      {data, "", "Internal error: cause:\n" + pretty},
      {nullptr, "", "Internal error: cause"},
  };
  for (const auto& c : cases) {
    InternalError e(cause, c.data, c.trace);
    EXPECT_EQ(e.Message(), c.want);
    e.EraseStackTrace();
    EXPECT_EQ(e.StackTrace(), "");
    // An erased error must read like one made without a trace, so the "Stacktrace:" heading has to
    // go as well.
    EXPECT_EQ(e.Message(), InternalError(cause, c.data, "").Message());
  }
}

TEST(CompoundError, TextsByWhichFieldsAreSet) {
  auto cause = base::NewError("cause");
  auto below = base::NewError("below");
  auto data = node();
  std::string pretty = base::PrettyFormat(data);
  auto child = std::make_shared<InternalError>(below, nullptr, "trace\n");
  EXPECT_EQ(NewCompoundError(cause, data, child)->Message(),
            "Compound error: cause with " + pretty + "\n\tInternal error: below:\nStacktrace: trace\n");
  // Null data prints as "nil" when a child follows. When data and child are both null, the whole
  // "with" part is dropped, as the fourth check shows.
  EXPECT_EQ(NewCompoundError(cause, nullptr, child)->Message(),
            "Compound error: cause with nil\n\tInternal error: below:\nStacktrace: trace\n");
  EXPECT_EQ(NewCompoundError(cause, data, nullptr)->Message(), "Compound error: cause with " + pretty);
  EXPECT_EQ(NewCompoundError(cause, nullptr, nullptr)->Message(), "Compound error: cause");

  // Erasing reaches the traces of both parts.
  auto current = std::make_shared<InternalError>(cause, nullptr, "trace\n");
  auto compound = NewCompoundError(current, nullptr, child);
  compound->EraseStackTrace();
  EXPECT_EQ(compound->Message(), "Compound error: Internal error: cause with nil\n\tInternal error: below");
}

TEST(CompoundError, EmptyCurrentRaises) {
  try {
    (void)NewCompoundError(nullptr, nullptr, ErrMissingType);
    // Reached only when nothing was raised. FAIL records the failure and returns from the test.
    FAIL() << "no raise";
  } catch (const base::InternalFailure& f) {
    EXPECT_EQ(base::ErrorText(f.error()), "Compound error should always have a current error");
  }
}

TEST(NewCompoundErrorIfNecessary, ReturnsTheOnlyErrorUnwrapped) {
  auto a = base::NewError("a");
  auto b = base::NewError("b");
  // These compare pointers: the very same object must come back, or later identity checks on it
  // would fail.
  EXPECT_EQ(NewCompoundErrorIfNecessary(nullptr, b), b);
  EXPECT_EQ(NewCompoundErrorIfNecessary(a, nullptr), a);
  EXPECT_EQ(NewCompoundErrorIfNecessary(nullptr, nullptr), nullptr);
  EXPECT_EQ(NewCompoundErrorIfNecessary(a, b)->Message(), "Compound error: a with nil\n\tb");
}

TEST(ConvertErrorsToError, JoinsTextsByNewline) {
  EXPECT_EQ(ConvertErrorsToError({base::NewError("a"), base::NewError("b")})->Message(), "a\nb");
  // No errors still give a non-null error, with an empty text, so the result cannot be tested
  // against null to learn whether there were any.
  EXPECT_EQ(ConvertErrorsToError({})->Message(), "");
}

TEST(NewInternalError, TraceBeginsWithItself) {
  auto e = NewInternalError(ErrMissingType);
  auto trace = e->StackTrace();
  auto firstLineEnd = trace.find('\n');
  ASSERT_NE(firstLineEnd, std::string::npos);
  EXPECT_NE(trace.substr(0, firstLineEnd).find("NewInternalError"), std::string::npos) << trace;
  EXPECT_EQ(e->Message(), "Internal error: " + ErrMissingType->Message() + ":\nStacktrace: " + trace);
}

TEST(NewInternalError, DeepStackIsCutAtTheLimit) {
  // Held in a std::function so that the lambda can call itself through the captured reference.
  std::function<ErrorPtr(int)> recurse = [&](int depth) -> ErrorPtr {
    if (depth == 0) return NewInternalError(ErrMissingType);
    auto e = recurse(depth - 1);
    return e;  // not a tail call, so every level keeps its frame
  };
  // Filling 65536 bytes takes about 44 bytes of trace text from each of the 1500 levels. The size
  // must match exactly, so the cut falls at a byte count and not at a line end.
  auto e = std::dynamic_pointer_cast<const InternalError>(recurse(1500));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->StackTrace().size(), StackTraceLimit);
}

}  // namespace
}  // namespace quillmark::model::errors
