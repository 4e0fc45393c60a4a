// Collecting the outcome of a run and writing it as JSON.
#include "model/result.h"

#include "model/json_write.h"

namespace quillmark::model {

namespace {

void convertResultProblems(const std::shared_ptr<ProjectTestResult>& r) {
  if (r != nullptr) r->ConvertErrorsToMessages();
}

template <class T>
void append(std::optional<std::vector<T>>& list, const T& v) {
  if (!list.has_value()) list.emplace();
  list->push_back(v);
}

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

}  // namespace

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
  if (p == nullptr) {
    p = std::make_shared<AnalyzeProblem>();
    p->Err = err;
    p->Severity = errors::ProblemSeverityForError(err);
  }
  p->ConvertErrorToMessage();
  append(Problems, p);
}

void Result::AddProblems(const std::vector<base::ErrorPtr>& errs) {
  for (const auto& e : errs) AddProblem(e);
}

void Result::AddAnalyzeFileWithSymbols(const AnalyzeFileWithSymbols& f) {
  append(Files, f.File != nullptr ? f.File->File : nullptr);
  for (const auto& s : f.Symbols) append(Symbols, s != nullptr ? s->Symbol : nullptr);
}

void Result::AddTests(const std::vector<std::shared_ptr<ProjectTest>>& tests) {
  for (const auto& t : tests) {
    if (t != nullptr) convertResultProblems(t->Result);
  }
  for (const auto& t : tests) append(Tests, t);
}

void Result::AddPartialTests(const std::vector<std::shared_ptr<ProjectTest>>& tests) {
  for (const auto& t : tests) {
    if (t != nullptr) convertResultProblems(t->Result);
  }
  for (const auto& t : tests) append(PartialTests, t);
}

void Result::AddTestResults(const std::vector<std::shared_ptr<ProjectTestResult>>& results) {
  for (const auto& r : results) convertResultProblems(r);
  for (const auto& r : results) append(TestResults, r);
}

void Result::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  WriteOptionalRecord(w, "Project", Project);
  WriteOptionalRecord(w, "ProjectSummary", ProjectSummary);
  writeList(w, "Files", Files);
  writeList(w, "Symbols", Symbols);
  writeList(w, "PartialTests", PartialTests);
  writeList(w, "Tests", Tests);
  writeList(w, "TestResults", TestResults);
  writeList(w, "Problems", Problems);
  w.EndObject();
}

}  // namespace quillmark::model
