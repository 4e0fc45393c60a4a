// Problems: texts, order, containment and criticality.
#include "model/errors/problem.h"

#include <array>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "model/errors/vocabulary.h"

namespace quillmark::model::errors {

namespace {

// Indexed by the severity's value, so the order must follow the ProblemSeverity constants: 4 gives
// "warning". Slot 0 only keeps the places aligned; hasName stops String from returning it.
constexpr std::array<std::string_view, 8> severityNames = {
    "", "internal", "error", "critical", "warning", "notice", "info", "unsupported",
};

// The runtime failures that make a declaration fail.
constexpr std::array criticalMessages = {
    RuntimeExceptionDivideByZero,        RuntimeExceptionGlobalBufferOverflow, RuntimeExceptionHeapBufferOverflow,
    RuntimeExceptionLengthOutOfRange,    RuntimeExceptionIndexOutOfRange,      RuntimeExceptionMemoryOutOfBound,
    RuntimeExceptionNegativeShift,       RuntimeExceptionNilDereference,      RuntimeExceptionSegmentationFault,    RuntimeExceptionStackBufferOverflow,
    RuntimeExceptionStackBufferUnderflow, RuntimeExceptionUseAfterFree,
};

// Accepts 1 to 7. The value is signed, so the lower bound also keeps negative numbers from being
// cast to size_t and used as an index.
bool hasName(ProblemSeverity s) { return s.value >= 1 && s.value < static_cast<int64_t>(severityNames.size()); }

// std::string::compare promises only the sign of its result; this reduces it to the -1, 0 or +1
// that Problem::Compare returns.
int compareTexts(const std::string& a, const std::string& b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::string ProblemSeverity::String() const {
  if (!hasName(*this)) base::Raise("Unknown problem severity");
  return std::string(severityNames[static_cast<size_t>(value)]);
}

std::string ProblemCategory::String() const {
  // The struct can hold any text, so an unlisted category is noticed here, when it is read, and
  // not when it is made.
  if (value != ProblemCategoryNone.value && value != ProblemCategorySourceCode.value) {
    base::Raise("unknown problem category");
  }
  return value;
}

Problem::Problem(ErrorPtr err, std::string text, ProblemSeverity severity, ProblemCategory category, std::string file,
                 std::optional<ast::location::Location> location)
    : Err(std::move(err)),
      Text(std::move(text)),
      Severity(severity),
      Category(std::move(category)),
      File(std::move(file)),
      Location(location) {}

std::string Problem::Message() const {
  // A problem's text must never fail, so an unset or unnamed severity prints
  // as "unknown" instead of raising.
  std::string severity = hasName(Severity) ? Severity.String() : "unknown";
  std::string text = "(" + severity + ") " + Reason();
  if (!Location) return text;
  if (!File.empty()) return text + " at " + File + ":" + Location->String();
  return text + " at " + Location->String();
}

bool Problem::Contains(const ErrorPtr& search) const {
  if (search == nullptr) return false;
  // Err decides alone: if it does not match, Text is not tried. ContainsError lets the search
  // enter an internal or compound error held in Err.
  if (Err != nullptr) return ContainsError(Err, search);
  return search->Message() == Text;
}

int Problem::Compare(const Problem& other) const {
  // Each key counts only when the ones before it are equal: an error (2) in file "b" sorts before
  // a warning (4) in file "a".
  if (Severity != other.Severity) return Severity < other.Severity ? -1 : 1;
  if (File != other.File) return compareTexts(File, other.File);
  // Pointers let the location comparison see an absent location as null. They point into the two
  // problems and are used only during this call.
  const auto* a = Location ? &*Location : nullptr;
  const auto* b = other.Location ? &*other.Location : nullptr;
  if (int c = ast::location::Location::Compare(a, b); c != 0) return c;
  // Uses Text, not Reason(), so problems that differ only in Err compare as 0, and a set ordered
  // by this would keep one of them.
  return compareTexts(Text, other.Text);
}

int Problem::Compare(const Problem* a, const Problem* b) {
  // The bools subtract as integers: null against a problem gives 0 - 1 = -1, the reverse gives 1,
  // and two nulls give 0.
  if (a == nullptr || b == nullptr) return (a != nullptr) - (b != nullptr);
  return a->Compare(*b);
}

base::PrettyValue Problem::ToPretty() const {
  using base::PrettyValue;
  std::vector<PrettyValue::Field> fields;
  fields.emplace_back("Err", Err != nullptr ? PrettyValue::String(Err->Message(), "error") : PrettyValue::Nil());
  fields.emplace_back("Message", PrettyValue::String(Text));
  // Severity and category are written from their raw values, so a problem whose String() would
  // raise can still be printed.
  fields.emplace_back("Severity", PrettyValue::Int(Severity.value, "errors.ProblemSeverity"));
  fields.emplace_back("Category", PrettyValue::String(Category.value, "errors.ProblemCategory"));
  fields.emplace_back("File", PrettyValue::String(File));
  fields.emplace_back(
      "Location", Location ? PrettyValue::Pointer(PrettyValue::Record(
                                 "location.Location", {{"Line", PrettyValue::Int(Location->Line)},
                                                       {"Column", PrettyValue::Int(Location->Column)}}))
                           : PrettyValue::Nil());
  return PrettyValue::Record("errors.Problem", std::move(fields));
}

ProblemSeverity ProblemSeverityForError(const ErrorPtr& err) {
  // The whole text is searched, so the word is also found behind a prefix such as "Internal error:
  // ".
  if (base::ErrorText(err).find("unsupported") != std::string::npos) return ProblemSeverityUnsupported;
  return ProblemSeverityInternal;
}

bool IsCriticalProblem(const ErrorPtr& err) {
  // Only the Problem type itself counts; records that extend it are treated
  // like any other error.
  if (err == nullptr) return true;
  const base::Error& e = *err;
  // typeid on the reference gives the dynamic type. A dynamic_cast would let derived classes
  // through; the exact match also makes the static_cast below valid.
  if (typeid(e) != typeid(Problem)) return true;
  const auto& p = static_cast<const Problem&>(e);
  for (auto m : criticalMessages) {
    // The entire field Text must equal a listed message; Err is not looked at.
    if (p.Text == m) return true;
  }
  return false;
}

// One critical entry is enough, and a null entry is critical too. An empty list gives false.
bool HasCriticalProblem(const std::vector<ErrorPtr>& errs) {
  for (const auto& err : errs) {
    if (IsCriticalProblem(err)) return true;
  }
  return false;
}

}  // namespace quillmark::model::errors
