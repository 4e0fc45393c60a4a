// Collecting the outcome of a run and writing it as JSON.
#include "model/result.h"

#include "model/json_write.h"

namespace quillmark::model {

namespace {

// A test may have no result yet, so null is accepted and skipped.
void convertResultProblems(const std::shared_ptr<ProjectTestResult>& r) {
  if (r != nullptr) r->ConvertErrorsToMessages();
}

// Creates the list on the first append. A list that nothing was added to therefore stays absent,
// and the writers below can tell it from one that has elements.
template <class T>
void append(std::optional<std::vector<T>>& list, const T& v) {
  if (!list.has_value()) list.emplace();
  list->push_back(v);
}

// Writes the key in either case: an absent list becomes null, a present one an array, even with no
// elements. Readers can thus count on the key being there. Null elements are passed on to
// WriteOptionalRecord instead of being skipped.
template <class T>
void writeList(base::JsonWriter& w, std::string_view key, const std::optional<std::vector<std::shared_ptr<T>>>& list) {
  w.Key(key);
  if (!list.has_value()) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const auto& e : *list) {
    WriteOptionalRecord(w, e);
  }
  w.EndArray();
}

// Follows the same absent-or-present split as writeList, with Nil for an absent list. A null
// element also becomes Nil, so the positions of the others do not shift.
template <class T>
base::PrettyValue prettyList(std::string type, const std::optional<std::vector<std::shared_ptr<T>>>& list) {
  if (!list.has_value()) return base::PrettyValue::Nil();
  std::vector<base::PrettyValue> elements;
  elements.reserve(list->size());
  for (const auto& e : *list) {
    elements.push_back(e != nullptr ? base::PrettyValue::Pointer(e->ToPretty()) : base::PrettyValue::Nil());
  }
  return base::PrettyValue::List(std::move(type), std::move(elements));
}

template <class T>
base::PrettyValue prettyPointer(const std::shared_ptr<T>& p) {
  return p != nullptr ? base::PrettyValue::Pointer(p->ToPretty()) : base::PrettyValue::Nil();
}

}  // namespace

base::PrettyValue ProjectSummary::ToPretty() const {
  using base::PrettyValue;
  PrettyValue filesMap;
  filesMap.kind = PrettyValue::Kind::Map;
  filesMap.type_name = "map[string]uint64";
  // Each entry goes into map_keys and fields in the same pass, so the two lists stay in step:
  // index i names the same file in both.
  for (const auto& [k, v] : Files) {
    filesMap.map_keys.push_back(PrettyValue::String(k));
    filesMap.fields.emplace_back(k, PrettyValue::Uint(v));
  }
  const auto& p = Problems;
  // An empty Files map is shown as Nil here, whereas WriteJson writes it as an empty object. The
  // map built above is moved from only when it has entries.
  return PrettyValue::Record(
      "model.ProjectSummary",
      {{"Files", Files.empty() ? PrettyValue::Nil() : std::move(filesMap)},
       {"Problems", PrettyValue::Record("model.ProjectSummaryProblems",
                                        {{"Unknown", PrettyValue::Uint(p.Unknown)},
                                         {"Internal", PrettyValue::Uint(p.Internal)},
                                         {"Error", PrettyValue::Uint(p.Error)},
                                         {"Critical", PrettyValue::Uint(p.Critical)},
                                         {"Warning", PrettyValue::Uint(p.Warning)},
                                         {"Notice", PrettyValue::Uint(p.Notice)},
                                         {"Info", PrettyValue::Uint(p.Info)},
                                         {"Unsupported", PrettyValue::Uint(p.Unsupported)}})},
       {"Tests", PrettyValue::Record("model.ProjectSummaryTests", {{"Unknown", PrettyValue::Uint(Tests.Unknown)},
                                                                   {"Passed", PrettyValue::Uint(Tests.Passed)},
                                                                   {"Errored", PrettyValue::Uint(Tests.Errored)},
                                                                   {"Failed", PrettyValue::Uint(Tests.Failed)}})}});
}

// Every counter is written, zeros included, and Files is an object even when empty, so the shape
// of the summary does not depend on the run.
void ProjectSummary::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("Files").BeginObject();
  for (const auto& [k, v] : Files) w.Key(k).Uint(v);
  w.EndObject();
  const auto& p = Problems;
  w.Key("Problems").BeginObject();
  w.Key("Unknown").Uint(p.Unknown).Key("Internal").Uint(p.Internal).Key("Error").Uint(p.Error);
  w.Key("Critical").Uint(p.Critical).Key("Warning").Uint(p.Warning).Key("Notice").Uint(p.Notice);
  w.Key("Info").Uint(p.Info).Key("Unsupported").Uint(p.Unsupported);
  w.EndObject();
  w.Key("Tests").BeginObject();
  w.Key("Unknown").Uint(Tests.Unknown).Key("Passed").Uint(Tests.Passed);
  w.Key("Errored").Uint(Tests.Errored).Key("Failed").Uint(Tests.Failed);
  w.EndObject();
  w.EndObject();
}

void Result::AddProblem(const base::ErrorPtr& err) {
  AnalyzeProblemPtr p = AsAnalyzeProblem(err);
  // An error that yields no analyze problem is wrapped in a new one, with its severity derived
  // from the error itself. A problem that is already there keeps the severity it has.
  if (p == nullptr) {
    p = std::make_shared<AnalyzeProblem>();
    p->Err = err;
    p->Severity = errors::ProblemSeverityForError(err);
  }
  // Conversion comes before the append, so both kinds of problem have been through it by the time
  // they are in the list.
  p->ConvertErrorToMessage();
  append(Problems, p);
}

// Keeps the order of the errors and does not merge repeats. An empty vector leaves Problems as it
// was, possibly absent.
void Result::AddProblems(const std::vector<base::ErrorPtr>& errs) {
  for (const auto& e : errs) AddProblem(e);
}

void Result::AddAnalyzeFileWithSymbols(const AnalyzeFileWithSymbols& f) {
  // Each call adds exactly one entry to Files, a null one when the file is missing.
  append(Files, f.File != nullptr ? f.File->File : nullptr);
  // Null symbols are kept as null entries, so two symbols of which one is null still add two
  // entries.
  for (const auto& s : f.Symbols) append(Symbols, s != nullptr ? s->Symbol : nullptr);
}

// Conversion works on the result objects the tests point to, not on copies, so whoever else holds
// these tests sees the converted problems too. Null tests skip the conversion but are still
// appended as null entries.
void Result::AddTests(const std::vector<std::shared_ptr<ProjectTest>>& tests) {
  for (const auto& t : tests) {
    if (t != nullptr) convertResultProblems(t->Result);
  }
  for (const auto& t : tests) append(Tests, t);
}

// Works as AddTests does but fills PartialTests. Nothing here checks whether a test is also in
// Tests, so the caller decides which list it belongs to.
void Result::AddPartialTests(const std::vector<std::shared_ptr<ProjectTest>>& tests) {
  for (const auto& t : tests) {
    if (t != nullptr) convertResultProblems(t->Result);
  }
  for (const auto& t : tests) append(PartialTests, t);
}

// Takes results on their own, without going through their tests. They are likewise converted in
// place before being appended, and null ones are kept.
void Result::AddTestResults(const std::vector<std::shared_ptr<ProjectTestResult>>& results) {
  for (const auto& r : results) convertResultProblems(r);
  for (const auto& r : results) append(TestResults, r);
}

base::PrettyValue Result::ToPretty() const {
  // Lists the members in the same order as WriteJson, so the two outputs can be compared side by
  // side; change both together.
  return base::PrettyValue::Record("model.Result", {{"Project", prettyPointer(Project)},
                                                    {"ProjectSummary", prettyPointer(ProjectSummary)},
                                                    {"Files", prettyList("[]*model.ProjectFile", Files)},
                                                    {"Symbols", prettyList("[]*model.Symbol", Symbols)},
                                                    {"PartialTests", prettyList("[]*model.ProjectTest", PartialTests)},
                                                    {"Tests", prettyList("[]*model.ProjectTest", Tests)},
                                                    {"TestResults", prettyList("[]*model.ProjectTestResult", TestResults)},
                                                    {"Problems", prettyList("[]*model.AnalyzeProblem", Problems)}});
}

void Result::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  WriteOptionalRecord(w, "Project", Project);
  WriteOptionalRecord(w, "ProjectSummary", ProjectSummary);
  // From here on each list goes through writeList and keeps its key. After a single AddProblem on
  // a result with no lists yet, Problems is an array of one element and the other five lists are
  // null.
  writeList(w, "Files", Files);
  writeList(w, "Symbols", Symbols);
  writeList(w, "PartialTests", PartialTests);
  writeList(w, "Tests", Tests);
  writeList(w, "TestResults", TestResults);
  writeList(w, "Problems", Problems);
  w.EndObject();
}

}  // namespace quillmark::model
