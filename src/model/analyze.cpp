// Chain records, origins and problems: construction, comparison, JSON.
#include "model/analyze.h"

#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/json_write.h"
#include "model/nodevalue.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::model {

using base::ErrorPtr;
using base::PrettyValue;

namespace {

// Builds the internal error for a record that lacks something it needs. The data's printed form is
// attached when there is any; null means there is nothing to show.
ErrorPtr malformed(const base::Printable* data) {
  return errors::NewInternalError(errors::ErrMalformedData,
                                  data != nullptr ? base::MakeData(data->ToPretty()) : nullptr);
}

}  // namespace

// --- Origin -----------------------------------------------------------------------

std::shared_ptr<AnalyzeFetch> Origin::AnalyzeFetch() const {
  // The model:: prefix is needed because inside Origin the plain name finds the member function,
  // not the type. The new record shares the referenced objects through shared pointers, and its
  // AnalyzeID stays 0.
  auto r = std::make_shared<model::AnalyzeFetch>();
  r->Project = Project;
  r->Fetch = Fetch;
  return r;
}

// LanguageID is not known to an origin, so it keeps its default LanguageIDUnknown.
std::shared_ptr<AnalyzeProject> Origin::AnalyzeProject() const {
  auto r = std::make_shared<model::AnalyzeProject>();
  r->Project = Project;
  r->Fetch = Fetch;
  return r;
}

std::shared_ptr<AnalyzeFile> Origin::AnalyzeFile() const {
  auto r = std::make_shared<model::AnalyzeFile>();
  r->Project = Project;
  r->Fetch = Fetch;
  r->File = File;
  return r;
}

// References are copied as they are, so one that is null in the origin is null in the record too.
std::shared_ptr<AnalyzeSymbol> Origin::AnalyzeSymbol() const {
  auto r = std::make_shared<model::AnalyzeSymbol>();
  r->Project = Project;
  r->Fetch = Fetch;
  r->File = File;
  r->Symbol = Symbol;
  return r;
}

std::shared_ptr<AnalyzeTest> Origin::AnalyzeTest() const {
  auto r = std::make_shared<model::AnalyzeTest>();
  r->Project = Project;
  r->Fetch = Fetch;
  r->File = File;
  r->Symbol = Symbol;
  r->Test = Test;
  return r;
}

std::shared_ptr<AnalyzeTestResult> Origin::AnalyzeTestResult() const {
  auto r = std::make_shared<model::AnalyzeTestResult>();
  r->Project = Project;
  r->Fetch = Fetch;
  r->File = File;
  r->Symbol = Symbol;
  r->Test = Test;
  r->TestResult = TestResult;
  return r;
}

// The fetch decides before the project here, whereas AnalyzeFetch::Compare puts the project first.
// Origins and chain records can therefore sort differently.
int Origin::Compare(const Origin* a, const Origin* b) {
  // Handles null arguments first, since the lines below dereference both.
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = ProjectFetch::Compare(a->Fetch.get(), b->Fetch.get())) return c;
  if (int c = Project::Compare(a->Project.get(), b->Project.get())) return c;
  if (int c = ProjectFile::Compare(a->File.get(), b->File.get())) return c;
  return Symbol::Compare(a->Symbol.get(), b->Symbol.get());
}

void Origin::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  WriteOptionalRecord(w, "Fetch", Fetch);
  WriteOptionalRecord(w, "Project", Project);
  WriteOptionalRecord(w, "File", File);
  WriteOptionalRecord(w, "Symbol", Symbol);
  WriteOptionalRecord(w, "Test", Test);
  WriteOptionalRecord(w, "TestResult", TestResult);
  w.EndObject();
}

// --- Chain records ---------------------------------------------------------------------

Origin AnalyzeFetch::Origin() const {
  model::Origin o;
  o.Fetch = Fetch;
  o.Project = Project;
  return o;
}

// The records further down the chain call this first and then add their own member, so project and
// fetch outweigh file, symbol and test in their orders.
int AnalyzeFetch::Compare(const AnalyzeFetch* a, const AnalyzeFetch* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = Project::Compare(a->Project.get(), b->Project.get())) return c;
  return ProjectFetch::Compare(a->Fetch.get(), b->Fetch.get());
}

// LanguageID takes no part: two records that differ only in language compare as equal.
int AnalyzeProject::Compare(const AnalyzeProject* a, const AnalyzeProject* b) { return AnalyzeFetch::Compare(a, b); }

Origin AnalyzeFile::Origin() const {
  // The explicit class name turns off virtual dispatch. A plain Origin() call would reach this
  // override again and never end. Each further override extends its parent's origin by one
  // reference in the same way.
  model::Origin o = AnalyzeProject::Origin();
  o.File = File;
  return o;
}

base::Result<bool> AnalyzeFile::InConfigurationFilter() const {
  // Static, so that the reference below has an empty list to bind to when the project or its
  // configuration is missing, without a copy of the filters.
  static const AnalyzeFilters kNone;
  const AnalyzeFilters& filters =
      Project != nullptr && Project->Configuration != nullptr ? Project->Configuration->Filters : kNone;
  // No symbol name is passed, so the path is all the filters get to judge. A missing file counts
  // as an empty path.
  return EmptyOrAnyMatch(filters, File != nullptr ? File->Path : "", std::nullopt);
}

int AnalyzeFile::Compare(const AnalyzeFile* a, const AnalyzeFile* b) {
  // The check is repeated at each level: for two null records the parent's comparison may return
  // 0, and the next line would then dereference null.
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = AnalyzeProject::Compare(a, b)) return c;
  return ProjectFile::Compare(a->File.get(), b->File.get());
}

Origin AnalyzeSymbol::Origin() const {
  model::Origin o = AnalyzeFile::Origin();
  o.Symbol = Symbol;
  return o;
}

base::Result<bool> AnalyzeSymbol::InConfigurationFilter() const {
  static const AnalyzeFilters kNone;
  const AnalyzeFilters& filters =
      Project != nullptr && Project->Configuration != nullptr ? Project->Configuration->Filters : kNone;
  // Without a symbol this asks the same question as the file's version. With one, the filters also
  // see its name.
  return EmptyOrAnyMatch(filters, File != nullptr ? File->Path : "",
                         Symbol != nullptr ? std::optional<std::string>(Symbol->Name()) : std::nullopt);
}

int AnalyzeSymbol::Compare(const AnalyzeSymbol* a, const AnalyzeSymbol* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = AnalyzeFile::Compare(a, b)) return c;
  return Symbol::Compare(a->Symbol.get(), b->Symbol.get());
}

Origin AnalyzeTest::Origin() const {
  model::Origin o = AnalyzeSymbol::Origin();
  o.Test = Test;
  return o;
}

namespace {

// Binds the function's type parameters to the type arguments in a new level
// exactly as a call of the function with these type arguments does; nothing
// without type arguments.
ErrorPtr bindTypeParameters(ast::Scope& scope, const ast::FunctionPtr& f, const ast::Types& typeArguments) {
  // A temporary call node carries the function and the type arguments, so the binding rules stay
  // in Call::ScopeVisit alone and cannot drift from those of real calls.
  auto call = std::make_shared<ast::Call>();
  call->Function = f;
  call->TypeArguments = typeArguments;
  return call->ScopeVisit(scope);
}

}  // namespace

// The order matters: the symbol's declarations come first, then the type arguments, and the data
// last, because its types are worked out with the scope as filled so far.
ErrorPtr AnalyzeTest::Prepare(ast::Scope& scope) {
  if (Symbol == nullptr) return malformed(nullptr);
  if (ErrorPtr err = Symbol->FillScope(scope)) return err;
  // Functions without type parameters need no binding, and without a test there are no type
  // arguments to bind.
  if (Symbol->Function != nullptr && !Symbol->Function->TypeParameters.empty() && Test != nullptr) {
    if (ErrorPtr err = bindTypeParameters(scope, Symbol->Function, Test->Data.TypeArguments)) return err;
  }
  if (Test != nullptr) {
    if (ErrorPtr err = Test->Data.AddRedundantTypes(scope, *Symbol)) return err;
    // A test need not have a result yet. When it has one, its data is treated in the same scope as
    // the test's.
    if (Test->Result != nullptr) {
      if (ErrorPtr err = Test->Result->Data.AddRedundantTypes(scope, *Symbol)) return err;
    }
  }
  return nullptr;
}

ErrorPtr AnalyzeTest::PrepareExit(ast::Scope& scope) {
  if (Symbol == nullptr) return malformed(nullptr);
  // In the reverse order of Prepare: the values' types may name the type
  // parameters (a field of a generic class), so they are resolved while the
  // type arguments are still bound.
  ErrorPtr err;
  // The error is kept instead of returned, so that the level is still popped below when removing
  // the types fails.
  if (Test != nullptr) {
    err = Test->Data.RemoveRedundantTypes(scope, *Symbol);
    if (err == nullptr && Test->Result != nullptr) err = Test->Result->Data.RemoveRedundantTypes(scope, *Symbol);
  }
  // Mirrors Prepare, with one more condition: without type arguments no level was pushed, and a
  // pop would remove one that belongs to somebody else.
  if (Symbol->Function != nullptr && !Symbol->Function->TypeParameters.empty() && Test != nullptr &&
      !Test->Data.TypeArguments.empty()) {
    scope.Pop();
  }
  return err;
}

int AnalyzeTest::Compare(const AnalyzeTest* a, const AnalyzeTest* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = AnalyzeSymbol::Compare(a, b)) return c;
  return ProjectTest::Compare(a->Test.get(), b->Test.get());
}

int AnalyzeTestResult::Compare(const AnalyzeTestResult* a, const AnalyzeTestResult* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = AnalyzeTest::Compare(a, b)) return c;
  return ProjectTestResult::Compare(a->TestResult.get(), b->TestResult.get());
}

// --- Problems ---------------------------------------------------------------------------

void AnalyzeProblem::ConvertErrorToMessage() {
  // A problem without an error keeps the text it already has.
  if (Err == nullptr) return;
  Text = Err->Message();
  Err = nullptr;
}

// The base is named explicitly because the static Compare of this class hides the inherited one.
int AnalyzeProblem::CompareIgnoreOrigin(const AnalyzeProblem& other) const { return Problem::Compare(other); }

int AnalyzeProblem::CompareIgnoreOriginAndMessage(const AnalyzeProblem& other) const {
  // Copies of the Problem part alone, so clearing the texts leaves both originals untouched and
  // the origins out of the comparison.
  errors::Problem a = static_cast<const errors::Problem&>(*this);
  errors::Problem b = static_cast<const errors::Problem&>(other);
  a.Text.clear();
  b.Text.clear();
  return a.Compare(b);
}

int AnalyzeProblem::Compare(const AnalyzeProblem* a, const AnalyzeProblem* b) {
  if (auto c = CompareAbsent(a, b)) return *c;
  if (int c = Origin::Compare(&a->Origin, &b->Origin)) return c;
  return a->Problem::Compare(*b);
}

void AnalyzeProblem::WriteJson(base::JsonWriter& w) const {
  w.BeginObject();
  w.Key("ID").Uint(ID);
  w.Key("ProjectID").Uint(ProjectID);
  w.Key("Origin");
  Origin.WriteJson(w);
  // An error value has no members of its own in JSON.
  if (Err != nullptr) w.Key("Err").BeginObject().EndObject();
  // Written even when empty, while severity, category, file and location appear only when set.
  w.Key("Message").String(Text);
  if (Severity.value != 0) w.Key("Severity").Int(Severity.value);
  if (!Category.value.empty()) w.Key("Category").String(Category.value);
  if (!File.empty()) w.Key("File").String(File);
  if (Location.has_value()) {
    w.Key("Location").BeginObject().Key("Line").Int(Location->Line).Key("Column").Int(Location->Column).EndObject();
  }
  w.EndObject();
}

PrettyValue AnalyzeProblem::ToPretty() const {
  // The problem's own form: the origin's records are not repeated in every
  // problem of the "go" output.
  return Problem::ToPretty();
}

AnalyzeProblemPtr NewAnalyzeProblem(ErrorPtr err, errors::ProblemSeverity severity,
                                    std::optional<ast::location::Location> location) {
  // Origin, text and ids keep their defaults; AddFileOriginToError can fill in the origin later.
  auto p = std::make_shared<AnalyzeProblem>();
  p->Err = std::move(err);
  p->Severity = severity;
  p->Location = location;
  return p;
}

AnalyzeProblemPtr AsAnalyzeProblem(const ErrorPtr& err) {
  // The cast yields null for a null error and for any other type. It looks at the outermost error
  // only, not at one wrapped inside.
  auto p = std::dynamic_pointer_cast<const AnalyzeProblem>(err);
  return std::const_pointer_cast<AnalyzeProblem>(p);
}

AnalyzeProblemPtr AddFileOriginToError(const AnalyzeFile& file, const ErrorPtr& err) {
  model::Origin origin = file.Origin();
  if (auto p = AsAnalyzeProblem(err)) {
    // Changes the existing record and replaces any earlier origin, so everyone who holds this
    // error sees the new one.
    p->Origin = origin;
    return p;
  }
  auto out = std::make_shared<AnalyzeProblem>();
  out->Origin = origin;
  const base::Error* e = err.get();
  // The exact type is required, not just a base: copying a subclass of Problem would cut off its
  // own members. Such errors are kept whole in Err below. The null check comes first because
  // typeid on a null pointer's target throws.
  if (e != nullptr && typeid(*e) == typeid(errors::Problem)) {
    // Assigns only the Problem part, so the origin set above survives.
    static_cast<errors::Problem&>(*out) = static_cast<const errors::Problem&>(*err);
    return out;
  }
  out->Err = err;
  // These four kinds get severity error wherever they sit within the error, before the general
  // rule is asked.
  if (errors::ContainsError(err, errors::ErrUnknownFunction) || errors::ContainsError(err, errors::ErrUnknownIdentifier) ||
      errors::ContainsError(err, errors::ErrUnknownType) ||
      errors::ContainsError(err, errors::ErrAbstractMethodIsNotImplemented)) {
    out->Severity = errors::ProblemSeverityError;
  } else {
    out->Severity = errors::ProblemSeverityForError(err);
  }
  return out;
}

}  // namespace quillmark::model
