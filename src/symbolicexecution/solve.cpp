// Where paths meet the solver: feasibility checks, the solving of finished
// paths into tests in two rounds of soft goals, the decoding of the answer
// into test data, the registration of tests, and infeasible branches.
#include <algorithm>
#include <any>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/shutdown.h"
#include "log/log.h"
#include "model/ast/builders.h"
#include "model/ast/json.h"
#include "model/ast/kinds.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "solver/z3.h"
#include "symbolicexecution/errors.h"
#include "symbolicexecution/execution.h"
#include "symbolicexecution/handlers.h"
#include "symbolicexecution/smtlib.h"
#include "symbolicexecution/smtlib_decode.h"
#include "symbolicexecution/tracelog.h"

namespace quillmark::symbolicexecution {

namespace ast = model::ast;
namespace errors = model::errors;

namespace {

using InitializedGlobals = std::shared_ptr<const std::map<std::string, std::string>>;

// The stash entry of the globals that the static initializers set; null when
// absent, an error when it holds anything else.
base::Result<InitializedGlobals> initializedGlobals(Path& path) {
  auto it = path.stash.find("initializedGlobals");
  if (it == path.stash.end()) return {nullptr, nullptr};
  if (const auto* m = std::any_cast<InitializedGlobals>(&it->second); m != nullptr && *m != nullptr) {
    return {*m, nullptr};
  }
  return {nullptr, internalError(errors::ErrMalformedData, base::MakeData(std::string("initializedGlobals")))};
}

// The raw model value of a query variable; null when the model has none.
parser::ItemPtr valueOf(const parser::Values& values, const std::string& name) {
  auto it = values.find(name);
  return it != values.end() ? it->second : nullptr;
}

// Decodes an input; a failure names the input it was for.
base::Result<ast::ExpressionPtr> decodeInput(Path& path, const std::string& queryName, const std::string& inputName,
                                             const ast::TypePtr& typ, const parser::Values& values,
                                             const parser::Mappings& mappings,
                                             const std::vector<KnownValue>& known = {}) {
  auto raw = valueOf(values, queryName);
  auto v = parseSMTLibv2Constant(path, queryName, typ, raw, mappings, false, known);
  if (v.err && std::dynamic_pointer_cast<const errors::Problem>(v.err) == nullptr) {
    return {nullptr, errors::NewCompoundError(base::NewError(base::Format("cannot parse literal for %q", inputName)),
                                              base::MakeData(raw != nullptr ? raw->String() : std::string()), v.err)};
  }
  return v;
}

// Decodes an output; a failure names the query variable. An output that is
// a mocked argument (known) decodes to the identifier of its parameter.
base::Result<ast::ExpressionPtr> decodeOutput(Path& path, const std::string& queryName, const ast::TypePtr& typ,
                                              const parser::ItemPtr& raw, const parser::Mappings& mappings,
                                              const std::vector<KnownValue>& known) {
  auto v = parseSMTLibv2Constant(path, queryName, typ, raw, mappings, false, known);
  if (v.err && std::dynamic_pointer_cast<const errors::Problem>(v.err) == nullptr) {
    return {nullptr, errors::NewCompoundError(v.err, base::MakeData(queryName), nullptr)};
  }
  return v;
}

// (mkPointer true …): the solver's null.
bool isNilPointer(const parser::ItemPtr& raw) {
  if (raw == nullptr || !raw->IsList() || raw->Items().size() != 4) return false;
  const auto& v = raw->Items();
  return v[0]->IsText() && v[0]->Text() == "mkPointer" && v[1]->IsText() && v[1]->Text() == "true";
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

ast::VariablePtr variableNamed(const std::string& name, const ast::TypePtr& typ) {
  auto v = std::make_shared<ast::Variable>();
  v->Name = name;
  v->Type = typ;
  return v;
}

// The receiver's fields that hold an object of an abstract class or
// interface, which no test can make, each as "field is null". The fields of
// the object's parts count too (a stream's inherited source, a builder's
// source kept by its generic parent), and so do those of a generic class
// whose declared type names a class.
void abstractFieldsOf(Path& path, const ast::ExpressionPtr& object, ast::TypeStruct& structure, int depth,
                      std::vector<ast::ExpressionPtr>& nulls) {
  for (const auto& field : structure.Fields(path.scope)) {
    if (field == nullptr || field->Type == nullptr) continue;
    auto select = std::make_shared<ast::ExpressionSelect>();
    select->Element = object;
    select->Selector = field->Name;
    if (field->Name.starts_with("@")) {
      if (!ast::IsInheritedFieldName(field->Name) || depth > 8) continue;
      auto part = ast::ResolveGenericInstanceAndStruct(path.scope, field->Type);
      if (part.err != nullptr || part.structure == nullptr) continue;
      abstractFieldsOf(path, select, *part.structure, depth + 1, nulls);
      continue;
    }
    auto ft = ast::ResolveReferencesAndAliases(path.scope, field->Type);
    if (ft.err != nullptr || ft.value == nullptr) continue;
    ast::TypePtr target = ft.value;
    if (auto p = std::dynamic_pointer_cast<ast::TypePointer>(ft.value)) target = p->Type;
    auto held = ast::ResolveGenericInstanceAndStruct(path.scope, target);
    if (held.err != nullptr || held.structure == nullptr) continue;
    if (!held.structure->IsAbstract() && !held.structure->IsInterface()) continue;
    nulls.push_back(ast::NewEqual(select, std::make_shared<ast::Nil>()));
  }
}

// Whether a value of typ is a pointer to an object of an abstract class.
bool holdsAbstractObject(Path& path, const ast::TypePtr& typ) {
  auto rt = ast::ResolveReferencesAndAliases(path.scope, typ);
  if (rt.err != nullptr) return false;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(rt.value);
  if (pointer == nullptr) return false;
  auto held = ast::ResolveGenericInstanceAndStruct(path.scope, pointer->Type);
  return held.err == nullptr && held.structure != nullptr && held.structure->IsAbstract() &&
         !held.structure->IsInterface();
}

std::vector<ast::ExpressionPtr> abstractReceiverFieldsNull(Path& path, const ast::VariablePtr& receiver) {
  std::vector<ast::ExpressionPtr> nulls;
  if (receiver == nullptr) return nulls;
  auto rt = ast::ResolveReferencesAndAliases(path.scope, receiver->Type);
  if (rt.err) return nulls;
  auto pointer = std::dynamic_pointer_cast<ast::TypePointer>(rt.value);
  if (pointer == nullptr) return nulls;
  auto own = ast::ResolveGenericInstanceAndStruct(path.scope, pointer->Type);
  if (own.err != nullptr || own.structure == nullptr) return nulls;
  abstractFieldsOf(path, variableNamed(receiver->Name, receiver->Type), *own.structure, 0, nulls);
  return nulls;
}

// Unless the path needs them otherwise, the solver is asked for null in those
// fields. The goal is soft, so the test stays the path's own: its inputs and
// expected values come from the one model.
void preferNullAbstractFields(Path& path, const std::vector<ast::ExpressionPtr>& nulls) {
  for (const auto& isNull : nulls) {
    path.addOptimization(OptimizationItem{isNull, nullptr, OptimizeAssert, ""});
  }
}

// Takes the query's extra conditions away on every way out.
struct RequirementsGuard {
  Path& path;
  explicit RequirementsGuard(Path& p) : path(p) {}
  ~RequirementsGuard() {
    path.queryRequirements.clear();
    path.resultsAsMade = false;
  }
};

// Whether a result of the path may hold a dynamic array: bounded as an
// input's, it may make the model query unsatisfiable.
bool resultsHoldArrays(Path& path) {
  for (const auto& r : path.parameters.Returns) {
    if (r == nullptr || r->Type.empty() || r->Type[0] == nullptr) continue;
    auto bounds = smtLibv2TypeBoundsArrayLengths(path, r->Type[0]);
    if (bounds.err != nullptr || bounds.value) return true;
  }
  return false;
}

// Puts a path's goals back as they were on every way out.
struct GoalsGuard {
  Path& path;
  base::PersistentList<OptimizationItem> saved;
  explicit GoalsGuard(Path& p) : path(p), saved(p.optimizations) {}
  ~GoalsGuard() { path.optimizations = saved; }
  void restore() { path.optimizations = saved; }
};

// The debugging dump of queries (SMT_OUTPUT), read once per process: "error"
// also raises the failure of a query.
enum class FormulaDumping { Off, On, OnAndRaiseFailures };

FormulaDumping formulaDumping() {
  static const FormulaDumping dumping = [] {
    const char* value = std::getenv("SMT_OUTPUT");
    if (value == nullptr) return FormulaDumping::Off;
    return std::string_view(value) == "error" ? FormulaDumping::OnAndRaiseFailures : FormulaDumping::On;
  }();
  return dumping;
}

// A query with goals (soft constraints, minimisation) may take this share of
// the time left for it; past it the goals give way.
constexpr int64_t kGoalsShareDivisor = 4;

// When a query with goals must end: a quarter of the time left of the
// function, or of the solver's time limit per query when that is shorter.
solver::QueryDeadline goalsDeadline(std::chrono::steady_clock::time_point functionDeadline) {
  const auto now = std::chrono::steady_clock::now();
  const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::seconds(static_cast<int64_t>(std::min<uint64_t>(solver::Z3DefaultTimeoutInSeconds.load(), 86400))));
  auto left = limit;
  if (functionDeadline != std::chrono::steady_clock::time_point::max()) left = std::min(left, functionDeadline - now);
  if (left <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
  return now + left / kGoalsShareDivisor;
}

// Whether the path's query writes its goals: the encoding leaves them out
// once it made an enumeration sort or a text replacement.
bool queryCarriesGoals(const Path& path) {
  return !path.optimizations.empty() && !path.hasEnum && !path.hasReplaceConstraint && !path.hasTextCaseConstraint;
}

// Whether a query failed because its goals ran out of their share (and not
// because the function's time is over).
bool goalsRanOutOfTime(const base::ErrorPtr& err) {
  return errors::ContainsError(err, solver::ErrTimeout) &&
         !errors::ContainsError(err, errors::ErrTestGenerationTimedOut);
}

// A query with goals that ran past its share: the test takes values found
// without them (or without the second round's), which may differ from run to
// run.
void logMinimisationTimeOut(const std::shared_ptr<model::Symbol>& symbol, const Path& path) {
  // The path's identity (an address) means nothing to a user: debug only.
  const std::string name = symbol != nullptr ? symbol->Name() : std::string("?");
  log::Infof("%s: the minimisation of the inputs of one path timed out; its test keeps the values found without it",
             name);
  log::Debugf("%s: the path whose minimisation timed out is %s", name, path.ID());
}

// A query the solver did not answer in time, in the user's words: the
// seconds it was given, still found as the solver's time-out.
base::ErrorPtr solverTimeOut(std::chrono::steady_clock::duration waited) {
  const auto seconds = std::max<int64_t>(
      1, std::chrono::duration_cast<std::chrono::seconds>(waited + std::chrono::milliseconds(500)).count());
  return base::WrapError(
      base::Format("the solver did not answer within %d %s", seconds, seconds == 1 ? "second" : "seconds"),
      solver::ErrTimeout);
}

model::AnalyzeProblemPtr problemWithMessage(std::string_view message) {
  auto p = std::make_shared<model::AnalyzeProblem>();
  p->Text = std::string(message);
  p->Severity = errors::ProblemSeverityCritical;
  return p;
}

}  // namespace

base::Result<SolveAnswer> quillmarkExecution::solveSMTLibv2(Path& path, const std::string& formula,
                                                            const solver::QueryDeadline& until) {
  // No query gets more time than is left of the function's: a path that
  // would run past the deadline ends with the function's time-out instead.
  // A stopping process asks nothing more: the path ends as at the deadline.
  auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero() || base::ShutdownRequested()) {
    return {{}, errors::ErrTestGenerationTimedOut};
  }
  // The query ends at the function's deadline at the latest.
  solver::QueryDeadline queryUntil = until;
  if (deadline != std::chrono::steady_clock::time_point::max() && (!queryUntil || deadline < *queryUntil)) {
    queryUntil = deadline;
  }

  solver::ParsedSolveResult r;
  const auto asked = std::chrono::steady_clock::now();
  for (int attempt = 0; attempt < 3; attempt++) {
    r = Solver->SolveSMTLibv2AndParseResult(formula, queryUntil);
    if (r.err == nullptr || !errors::ContainsError(r.err, errors::ErrSysCallBadFileDescriptor)) break;
  }
  LogSolverCall(path, r.usage);
  if (const FormulaDumping dumping = formulaDumping(); dumping != FormulaDumping::Off) {
    writeFormula(formula,
                 base::Format("%s-%s", tracePathIdentity(&path), r.err ? "err" : (r.satisfiable ? "sat" : "unsat")),
                 hideSensitiveInformation);
    if (r.err && dumping == FormulaDumping::OnAndRaiseFailures) base::Raise(r.err);
  }
  if (r.err) {
    if (errors::ContainsError(r.err, solver::ErrTimeout) && std::chrono::steady_clock::now() >= deadline) {
      return {{}, errors::ErrTestGenerationTimedOut};
    }
    if (errors::ContainsError(r.err, solver::ErrTimeout)) r.err = solverTimeOut(std::chrono::steady_clock::now() - asked);
    if (hideSensitiveInformation) return {{}, r.err};
    return {{}, errors::NewCompoundError(r.err, base::MakeData(formula), nullptr)};
  }
  return {SolveAnswer{r.satisfiable, std::move(r.values), std::move(r.mappings)}, nullptr};
}

base::Result<bool> quillmarkExecution::isPathSAT(Path& path) {
  // A check answers for an unchecked branch too.
  path.uncheckedBranch = nullptr;
  if (std::exchange(path.forcedSide, false) && forcedSidesUnchecked) return {true, nullptr};
  auto q = SATSMTLibv2(path);
  if (q.err) return {false, q.err};
  auto a = solveSMTLibv2(path, q.value);
  if (a.err) return {false, a.err};
  if (!a.value.sat) LogPathClosed(path, PathClosedReasonUNSAT);
  if (a.value.sat) path.satisfiableConstraints = path.constraints;
  return {a.value.sat, nullptr};
}

base::Result<std::optional<std::vector<__int128>>> quillmarkExecution::valuesAmong(Path& path,
                                                                                   const ast::VariablePtr& v,
                                                                                   const ValueCandidates& candidates,
                                                                                   int maxQueries) {
  using Op = ast::ExpressionBinaryOperatorKind;
  using Listed = std::optional<std::vector<__int128>>;
  const base::Result<Listed> unsettled{Listed{}, nullptr};
  auto typ = ast::ExpressionPrimitiveType(path.scope, v);
  if (typ.err || typ.value == nullptr) return unsettled;
  std::vector<__int128> found;
  for (int asked = 0; asked < maxQueries; asked++) {
    ast::ExpressionPtr any;
    for (const auto& [number, literal] : candidates) {
      if (std::find(found.begin(), found.end(), number) != found.end()) continue;
      ast::ExpressionPtr equal = NewBinary(Op::Equal, v, literal);
      any = any == nullptr ? equal : NewBinary(Op::Or, any, equal);
    }
    // Every candidate is a value the path allows.
    if (any == nullptr) return unsettled;
    path.AddConstraint(any);
    auto query = SATSMTLibv2WithValue(path, v->Name);
    path.PopConstraint();
    if (query.err) return unsettled;
    auto answer = solveSMTLibv2(path, query.value);
    if (answer.err) {
      if (errors::ContainsError(answer.err, errors::ErrTestGenerationTimedOut)) return {Listed{}, answer.err};
      return unsettled;
    }
    if (!answer.value.sat) return {Listed{found}, nullptr};
    auto raw = answer.value.values.find(v->Name);
    if (raw == answer.value.values.end()) return unsettled;
    auto value = parseSMTLibv2Constant(path, v->Name, typ.value, raw->second, answer.value.mappings, false);
    if (value.err) return unsettled;
    auto number = path.ConstantInteger(value.value);
    if (!number || std::find(found.begin(), found.end(), *number) != found.end() ||
        std::none_of(candidates.begin(), candidates.end(), [&](const auto& c) { return c.first == *number; })) {
      return unsettled;
    }
    found.push_back(*number);
  }
  return unsettled;
}

base::Result<bool> quillmarkExecution::isPathSATAndRecordIntermediateProblem(Path& path, PathResult pathResult,
                                                                             const ast::NodePtr& n) {
  auto sat = isPathSAT(path);
  if (sat.err || !sat.value || pathResult == PathResultOK) return sat;
  auto problem = problemForPathResult(pathResult, nullptr);
  if (problem.err) return {false, problem.err};
  path.problems.push_back(problem.value);
  path.problemOrigin[problem.value] = n;
  return {true, nullptr};
}

base::Result<bool> quillmarkExecution::solvePathAndSendTest(Path& path, PathResult pathResult, bool isPartial) {
  // A path that shows nothing a test has not shown gives no test, feasible
  // or not: its model query is not asked. A branch taken unchecked still
  // needs its check, and a partial path or a violated assumption is told
  // apart as before.
  if (!isPartial && !path.symbolAssumptionViolated && !path.uncheckedBranch && !coverage.showsOpenOutcomes(path)) {
    pathEnds.alreadyCovered++;
    LogPathClosed(path, PathClosedReasonCovered);
    return {true, nullptr};
  }
  auto solved = solvePath(path, pathResult);
  if (solved.err) {
    if (errors::ContainsError(solved.err, errors::ErrPathIsUNSAT)) {
      // A branch taken unchecked is closed as its check would have closed it
      // when the check finds it infeasible (the model query also holds the
      // results' declarations, so its answer alone does not tell).
      if (path.uncheckedBranch) {
        const auto close = std::move(path.uncheckedBranch);
        path.uncheckedBranch = nullptr;
        auto query = SATSMTLibv2(path);
        if (query.err) return {false, query.err};
        auto check = solveSMTLibv2(path, query.value);
        if (check.err) return {false, check.err};
        if (!check.value.sat) {
          if (auto err = close(path)) return {false, err};
        }
      }
      pathEnds.infeasible++;
      return {false, nullptr};
    }
    // A value the test cannot write as the program holds it (an object held
    // as one of its superclasses, such as an exception's cause) costs this
    // path's test, not the function's other paths.
    if (errors::ContainsError(solved.err, errors::ErrUnsupportedTypeCast)) {
      sendProblem(std::make_shared<const errors::Problem>(
          solved.err, "an object held as one of its superclasses is not modelled in a test's values",
          errors::ProblemSeverityUnsupported));
      return {false, nullptr};
    }
    return {false, solved.err};
  }
  const auto& test = solved.value;
  path.problems.insert(path.problems.end(), test->Result->Problems.begin(), test->Result->Problems.end());
  test->Result->Problems = path.problems;

  // A violated assumption yields no test, so it may not strike anything off
  // either: its coverage would hide the tests of valid paths through the
  // same nodes.
  if (path.symbolAssumptionViolated) {
    pathEnds.assumptionViolated++;
    LogPathClosed(path, PathClosedReasonAssumeViolated);
    return {false, nullptr};
  }

  if (coverage.updateCoverage(path)) {
    if (auto err = validateAndSendTest(path, test, isPartial)) return {false, err};
  } else {
    pathEnds.alreadyCovered++;
    LogPathClosed(path, PathClosedReasonCovered);
    if (log::IsLevelDebug()) log::Debugf("Test.ignore.no_new_coverage: %#v", test->Data);
  }
  return {true, nullptr};
}

base::Result<bool> quillmarkExecution::solveCompletePathAndSendTest(Path& path, PathResult pathResult) {
  return solvePathAndSendTest(path, pathResult, false);
}

base::ErrorPtr quillmarkExecution::solvePartialPathAndSendTest(Path& path) {
  return solvePathAndSendTest(path, PathResultOK, true).err;
}

base::Result<ProjectTestPtr> quillmarkExecution::solvePath(Path& path, PathResult pathResult) {
  GoalsGuard goals(path);
  auto& parameters = path.parameters;

  std::vector<ast::VariablePtr> unmocked;
  for (const auto& argument : parameters.Arguments) {
    auto mock = parameters.GetMock(path.scope, argument);
    if (mock.err) return {nullptr, mock.err};
    if (mock.value == nullptr) unmocked.push_back(argument);
  }

  // A global that the class's initializers set, or whose first read gave
  // it a fixed number, holds that value in every model: a goal on it cannot
  // change the answer and only makes the query an optimisation.
  auto initialized = initializedGlobals(path);
  if (initialized.err) return {nullptr, initialized.err};
  auto fixedGlobal = [&](const std::string& name) {
    return (initialized.value != nullptr && initialized.value->contains(name)) ||
           path.constantVersions.Find(ssaVariableName(name, 0)) != nullptr;
  };

  // First round: every input prefers zero.
  for (const auto& argument : unmocked) {
    if (auto err = optimizePrimitive(path, variableNamed(argument->Name, argument->Type), argument->Type, nullptr)) {
      return {nullptr, err};
    }
  }
  for (const auto& [name, typ] : parameters.Globals) {
    if (fixedGlobal(name)) continue;
    if (auto err = optimizePrimitive(path, variableNamed(ssaVariableName(name, 0), typ), typ, nullptr)) {
      return {nullptr, err};
    }
  }
  auto nullFields = abstractReceiverFieldsNull(path, parameters.Receiver);
  for (const auto& argument : unmocked) {
    if (holdsAbstractObject(path, argument->Type)) {
      nullFields.push_back(ast::NewEqual(variableNamed(argument->Name, argument->Type), std::make_shared<ast::Nil>()));
    }
  }
  preferNullAbstractFields(path, nullFields);
  // Goals are not written into every query (an enumeration's sort leaves them
  // out), so the null fields, and null for arguments of an abstract class,
  // are first asked for outright; a path that needs one of those objects is
  // solved without them.
  RequirementsGuard requirements(path);
  bool fieldsNull = !nullFields.empty();
  auto timedOut = [](const base::ErrorPtr& err) {
    return errors::ContainsError(err, errors::ErrTestGenerationTimedOut) ||
           errors::ContainsError(err, solver::ErrTimeout);
  };
  // A result that must hold an array longer than an input may (a buffer the
  // code made) leaves the query with bounded results unsatisfiable, and a
  // receiver's last version that holds one is refused by the decoder: where
  // the test writes such arrays, the path is asked again with the lengths
  // the code gave them. Bounded first, so that a result the inputs size
  // stays as small as they are.
  std::optional<bool> holdArrays;
  auto solveWithLengths = [&](const solver::QueryDeadline& goalsUntil) {
    auto r = solvePathDirectly(path, pathResult, goalsUntil);
    if (r.err == nullptr || !madeArraysWritten || path.resultsAsMade) return r;
    const bool tooLong = errors::ContainsError(r.err, errors::ErrTestGenerationOutOfMemoryWithProgramData);
    if (!tooLong && !errors::ContainsError(r.err, errors::ErrPathIsUNSAT)) return r;
    if (!tooLong) {
      if (!holdArrays.has_value()) holdArrays = resultsHoldArrays(path);
      if (!*holdArrays) return r;
    }
    path.resultsAsMade = true;
    auto longer = solvePathDirectly(path, pathResult, goalsUntil);
    if (longer.err == nullptr || timedOut(longer.err)) return longer;
    path.resultsAsMade = false;
    return r;
  };
  auto solveOnce = [&](const solver::QueryDeadline& goalsUntil) {
    path.queryRequirements = fieldsNull ? nullFields : std::vector<ast::ExpressionPtr>{};
    auto r = solveWithLengths(goalsUntil);
    // Any answer but a time-out sends the path back to the query without
    // them (unsatisfiable: the path needs an object; an error: a field the
    // encoding cannot write).
    if (fieldsNull && r.err != nullptr && !timedOut(r.err)) {
      fieldsNull = false;
      path.queryRequirements.clear();
      r = solveWithLengths(goalsUntil);
    }
    return r;
  };
  // The goals of this function's paths already ran past their share once:
  // the queries share most of their constraints, so they would again, and
  // each such wait costs a quarter of the time left. The test takes the
  // values found without goals (abstract objects still asked to be null).
  if (goalsGaveWay) {
    path.optimizations = {};
    return solveOnce(std::nullopt);
  }
  auto first = solveOnce(goalsDeadline(deadline));
  if (first.err != nullptr && queryCarriesGoals(path) && goalsRanOutOfTime(first.err)) {
    // The goals took more than their share: the test takes the model found
    // without them, and no second round asks for better. Its inputs may then
    // differ from run to run, so this is said.
    logMinimisationTimeOut(symbol, path);
    goalsGaveWay = true;
    path.optimizations = {};
    return solveOnce(std::nullopt);
  }
  if (first.err) return first;
  goals.restore();

  if (parameters.Receiver == nullptr && parameters.Arguments.empty() && parameters.Globals.empty()) return first;

  // Second round: pull the found values towards zero.
  const auto& data = first.value->Data;
  if (!fieldsNull) preferNullAbstractFields(path, nullFields);
  const size_t before = path.optimizations.size();
  if (parameters.Receiver != nullptr) {
    if (auto err = optimize(path, parameters.Receiver->Name, parameters.Receiver->Type, data.Receiver)) {
      return {nullptr, err};
    }
  }
  for (size_t i = 0; i < parameters.Arguments.size(); i++) {
    const auto& argument = parameters.Arguments[i];
    if (std::find(unmocked.begin(), unmocked.end(), argument) == unmocked.end()) continue;
    auto value = i < data.Arguments.size() ? data.Arguments[i] : nullptr;
    if (auto err = optimize(path, argument->Name, argument->Type, value)) return {nullptr, err};
  }
  for (const auto& [name, typ] : parameters.Globals) {
    if (fixedGlobal(name)) continue;
    ast::ExpressionPtr value;
    if (data.Globals.has_value()) {
      if (auto it = data.Globals->find(name); it != data.Globals->end()) value = it->second;
    }
    if (auto err = optimize(path, ssaVariableName(name, 0), typ, value)) return {nullptr, err};
  }
  if (path.optimizations.size() == before) return first;

  // Running out of the function's time here only costs the improvement: the
  // first test stands, and the worker ends the exploration before the next
  // path.
  // A first test with its fields null keeps them null.
  path.queryRequirements = fieldsNull ? nullFields : std::vector<ast::ExpressionPtr>{};
  auto second = solvePathDirectly(path, pathResult, goalsDeadline(deadline));
  if (second.err == nullptr) return second;
  if (errors::ContainsError(second.err, errors::ErrPathIsUNSAT) || !IsFatalError(second.err) ||
      errors::ContainsError(second.err, errors::ErrTestGenerationTimedOut)) {
    if (goalsRanOutOfTime(second.err)) {
      logMinimisationTimeOut(symbol, path);
    } else if (log::IsLevelDebug()) {
      log::Debugf("Cannot optimize path %s: %s", path.ID(), second.err);
    }
    return first;
  }
  return {nullptr, second.err};
}

base::Result<ProjectTestPtr> quillmarkExecution::solvePathDirectly(Path& path, PathResult pathResult,
                                                                   const solver::QueryDeadline& goalsUntil) {
  auto query = SMTLibv2(path);
  if (query.err) return {nullptr, query.err};
  auto answer = solveSMTLibv2(path, query.value, queryCarriesGoals(path) ? goalsUntil : std::nullopt);
  if (answer.err) return {nullptr, answer.err};
  if (!answer.value.sat) {
    // Without the extra conditions the path may well hold: not closed yet.
    if (path.queryRequirements.empty()) LogPathClosed(path, PathClosedReasonUNSAT);
    return {nullptr, errors::ErrPathIsUNSAT};
  }
  const auto& values = answer.value.values;
  const auto& mappings = answer.value.mappings;
  auto& parameters = path.parameters;
  const auto& function = symbol != nullptr ? symbol->Function : nullptr;

  model::ProjectTestData in;
  model::ProjectTestData out;
  if (function != nullptr) {
    for (const auto& bound : ast::TypeParameterBounds(function->TypeParameters)) in.TypeArguments.push_back(bound);
  }
  for (const auto& argument : inheritedTypeArguments) in.TypeArguments.push_back(argument);
  in.Arguments.SetPresent();
  for (size_t i = 0; i < parameters.Arguments.size(); i++) in.Arguments.push_back(nullptr);
  if (!parameters.Globals.empty()) in.Globals.emplace();
  const size_t resultCount = function != nullptr ? function->Returns.size() : parameters.Returns.size();
  out.ReturnArguments.SetPresent();
  for (size_t i = 0; i < resultCount; i++) out.ReturnArguments.push_back(nullptr);
  if (!parameters.Globals.empty()) out.Globals.emplace();

  if (const auto& receiver = parameters.Receiver; receiver != nullptr) {
    auto v = decodeInput(path, receiver->Name, receiver->Name, receiver->Type, values, mappings);
    if (v.err) return {nullptr, v.err};
    in.Receiver = v.value;
  }

  // A mocked argument that the solver leaves null (it was not called) is
  // null in the test; otherwise it is its mock, and an output that the
  // solver gives exactly as that argument is the identifier of its
  // parameter: the test compares it with the mock it passed, not with a new
  // one.
  std::vector<KnownValue> mocked;
  for (size_t i = 0; i < parameters.Arguments.size(); i++) {
    const auto& argument = parameters.Arguments[i];
    auto mock = parameters.GetMock(path.scope, argument);
    if (mock.err) return {nullptr, mock.err};
    if (mock.value != nullptr) {
      auto raw = valueOf(values, argument->Name);
      if (isNilPointer(raw) && mock.value->Calls.empty()) {
        in.Arguments[i] = ast::InSlot(ast::defaultNil);
        continue;
      }
      if (auto err = setMockValuesFromSolution(path, mock.value, argument, values, mappings)) return {nullptr, err};
      in.Arguments[i] = mock.value;
      if (raw != nullptr) {
        auto parameter = std::make_shared<ast::Identifier>();
        parameter->Name = nameOfSSAVariableName(argument->Name);
        mocked.push_back(KnownValue{raw, parameter, nullptr});
      }
      continue;
    }
    auto v = decodeInput(path, argument->Name, argument->Name, argument->Type, values, mappings);
    if (v.err) return {nullptr, v.err};
    in.Arguments[i] = v.value;
  }
  // A mock that a mocked call returned exists in the test only inside the
  // stubbing of that call: an output that is such a mock cannot be compared.
  for (const auto& [variable, mock] : parameters.mocks) {
    if (std::find(parameters.Arguments.begin(), parameters.Arguments.end(), variable) != parameters.Arguments.end()) {
      continue;
    }
    auto raw = valueOf(values, variable->Name);
    if (raw == nullptr || isNilPointer(raw)) continue;
    auto refused = std::make_shared<const errors::Problem>(internalError(errors::ErrUnsupportedAccess, variable->Type),
                                                           "", errors::ProblemSeverityUnsupported);
    mocked.push_back(KnownValue{raw, nullptr, refused});
  }

  if (const auto& receiver = parameters.Receiver; receiver != nullptr) {
    auto [base, index] = nameAndIndexOfSSAVariableName(receiver->Name);
    const uint64_t* count = path.ssaCount.Find(base);
    if (count != nullptr && index + 1 < *count && ast::IsPointer(receiver->Type)) {
      auto changed = ssaVariableName(base, *count - 1);
      auto o = decodeInput(path, changed, receiver->Name, receiver->Type, values, mappings, mocked);
      if (o.err) return {nullptr, o.err};
      out.Receiver = o.value;
    }
  }

  bool anyResult = false;
  ast::ExpressionPtr exception;
  for (const auto& [name, raw] : values) {
    if (startsWith(name, "@o")) {
      auto i = indexOfSSAVariableName(name);
      if (i >= parameters.Returns.size() || parameters.Returns[i]->Type.empty() || i >= out.ReturnArguments.size()) {
        return {nullptr, internalError(errors::ErrMalformedData, base::MakeData(name))};
      }
      auto v = decodeOutput(path, name, parameters.Returns[i]->Type[0], raw, mappings, mocked);
      if (v.err) return {nullptr, v.err};
      out.ReturnArguments[i] = v.value;
      anyResult = true;
    } else if (startsWith(name, "@x")) {
      if (parameters.Exception == nullptr) {
        return {nullptr, internalError(errors::ErrMissingValue, base::MakeData(name))};
      }
      auto typ = parameters.Exception->ExpressionType(path.scope);
      if (typ.err) return {nullptr, typ.err};
      auto exceptionType = typ.value;
      if (auto named = std::dynamic_pointer_cast<ast::TypeNamed>(exceptionType); named != nullptr) {
        auto reference = std::make_shared<ast::TypeReference>();
        reference->Name = named->TypeName();
        auto pointer = std::make_shared<ast::TypePointer>();
        pointer->Type = reference;
        exceptionType = pointer;
      }
      auto v = decodeOutput(path, name, exceptionType, raw, mappings, mocked);
      if (v.err) return {nullptr, v.err};
      exception = v.value;
      pathResult = PathResultException;
    }
  }
  if (!anyResult) out.ReturnArguments.SetNil();

  auto initialized = initializedGlobals(path);
  if (initialized.err) return {nullptr, initialized.err};
  bool anyGlobalOutput = false;
  for (const auto& [name, typ] : parameters.Globals) {
    std::string inputName = ssaVariableName(name, 0);
    bool setByInitializers = false;
    if (initialized.value != nullptr) {
      if (auto it = initialized.value->find(name); it != initialized.value->end()) {
        inputName = it->second;
        setByInitializers = true;
      }
    }
    auto current = path.FormulaVariableName(name);
    if (current.err) return {nullptr, current.err};
    const bool changed = indexOfSSAVariableName(current.value) > indexOfSSAVariableName(inputName);
    // A global the class's initializers set and the path leaves alone is no
    // input of the test (it is dropped below): it is not decoded, so a
    // lookup table longer than any input may be stays out of the test.
    if (setByInitializers && !changed) continue;
    auto v = decodeInput(path, inputName, name, typ, values, mappings);
    if (v.err) return {nullptr, v.err};
    (*in.Globals)[name] = v.value;
    if (changed) {
      auto o = decodeOutput(path, current.value, typ, valueOf(values, current.value), mappings, mocked);
      if (o.err) return {nullptr, o.err};
      (*out.Globals)[name] = o.value;
      anyGlobalOutput = true;
    }
  }
  if (!anyGlobalOutput) out.Globals.reset();
  if (initialized.value != nullptr && in.Globals.has_value()) {
    for (const auto& [name, version] : *initialized.value) {
      if (!out.Globals.has_value() || !out.Globals->contains(name)) in.Globals->erase(name);
    }
    if (in.Globals->empty()) in.Globals.reset();
  }

  auto test = std::make_shared<model::ProjectTest>();
  test->Data = std::move(in);
  test->Result = std::make_shared<model::ProjectTestResult>();
  test->Result->Data = std::move(out);
  test->Result->Test = test;
  test->Nondeterministic = path.isNondeterministic;
  if (pathResult != PathResultOK) {
    auto problem = problemForPathResult(pathResult, exception);
    if (problem.err) return {nullptr, problem.err};
    test->Result->Problems.push_back(problem.value);
  }
  return {test, nullptr};
}

base::ErrorPtr setMockValuesFromSolution(Path& path, const std::shared_ptr<ast::Mock>& mock, const ast::VariablePtr& v,
                                         const parser::Values& values, const parser::Mappings& mappings) {
  auto& parameters = path.parameters;
  // Decodes the variables of one list of a call into its expressions.
  auto fill = [&](const std::map<Parameters::MockEntryPtr, Parameters::VariableList>& variables,
                  const Parameters::MockEntryPtr& call, ast::Expressions& into, bool results) -> base::ErrorPtr {
    auto it = variables.find(call);
    if (it == variables.end() || it->second == nullptr) {
      return internalError(errors::ErrMissingValue, call);
    }
    const auto& list = *it->second;
    if (list.size() != into.size()) {
      return internalError(errors::ErrMalformedData,
                           base::MakeData(base::Format("%d variables for %d values", list.size(), into.size())));
    }
    for (size_t i = 0; i < list.size(); i++) {
      const auto& variable = list[i];
      auto isInterface = ast::IsInterface(path.scope, variable->Type);
      if (isInterface.err) return isInterface.err;
      if (isInterface.value) {
        if (!results) {
          auto empty = std::make_shared<ast::LiteralComposite>();
          empty->Type = variable->Type;
          into[i] = empty;
          continue;
        }
        auto inner = parameters.GetMock(path.scope, variable);
        if (inner.err) return inner.err;
        if (inner.value == nullptr) return internalError(errors::ErrUnsupportedNode, variable->Type);
        // A result the path needs null and never calls is null in the test.
        if (isNilPointer(valueOf(values, variable->Name)) && inner.value->Calls.empty()) {
          into[i] = ast::InSlot(ast::defaultNil);
          continue;
        }
        if (auto err = setMockValuesFromSolution(path, inner.value, variable, values, mappings)) return err;
        into[i] = inner.value;
        continue;
      }
      auto d = decodeInput(path, variable->Name, v->Name, variable->Type, values, mappings);
      if (d.err) return d.err;
      into[i] = d.value;
    }
    return nullptr;
  };
  for (const auto& call : mock->Calls) {
    if (auto err = fill(parameters.mockVariablesArguments, call, call->Arguments, false)) return err;
    if (auto err = fill(parameters.mockVariablesReturnArguments, call, call->ReturnArguments, true)) return err;
  }
  return nullptr;
}

base::Result<AnalyzeProblemPtr> problemForPathResult(PathResult pathResult, const ast::ExpressionPtr& exception) {
  auto data = base::MakeData(base::Format("%d", static_cast<int>(pathResult)));
  switch (pathResult) {
    case PathResultOK:
      return {nullptr, internalError(errors::ErrNoProblemForPathResult, data)};
    case PathResultAssertViolation:
      return {problemWithMessage(errors::RuntimeExceptionAssertionViolation), nullptr};
    case PathResultAssumeViolation:
      return {problemWithMessage(errors::RuntimeExceptionAssumptionViolation), nullptr};
    case PathResultDivisionByZero:
      return {problemWithMessage(errors::RuntimeExceptionDivideByZero), nullptr};
    case PathResultException: {
      if (exception == nullptr) return {nullptr, internalError(errors::ErrArgumentIsNil, data)};
      auto json = ast::MarshalJSON(exception);
      if (json.err) return {nullptr, internalError(json.err, exception)};
      return {problemWithMessage(json.value), nullptr};
    }
    case PathResultIndexOutOfRange:
      return {problemWithMessage(errors::RuntimeExceptionIndexOutOfRange), nullptr};
    case PathResultLengthOutOfRange:
      return {problemWithMessage(errors::RuntimeExceptionLengthOutOfRange), nullptr};
    case PathResultNilDereference:
      return {problemWithMessage(errors::RuntimeExceptionNilDereference), nullptr};
    case PathResultOverflowAddition:
      return {problemWithMessage(errors::RuntimeExceptionOverflowAddition), nullptr};
    case PathResultOverflowDivision:
      return {problemWithMessage(errors::RuntimeExceptionOverflowDivision), nullptr};
    case PathResultOverflowMultiplication:
      return {problemWithMessage(errors::RuntimeExceptionOverflowMultiplication), nullptr};
    case PathResultOverflowNegation:
      return {problemWithMessage(errors::RuntimeExceptionOverflowNegation), nullptr};
    case PathResultOverflowSubtraction:
      return {problemWithMessage(errors::RuntimeExceptionOverflowSubtraction), nullptr};
    case PathResultNegativeShift:
      return {problemWithMessage(errors::RuntimeExceptionNegativeShift), nullptr};
  }
  return {nullptr, internalError(errors::ErrUnknownPathResult, data)};
}

base::Result<bool> quillmarkExecution::registerTest(const ProjectTestPtr& test) {
  auto checksum = test->Data.Checksum();
  if (checksum.err) return {false, errors::NewInternalError(checksum.err, nullptr)};
  auto [it, inserted] = foundCases.emplace(checksum.value, test);
  if (inserted) return {false, nullptr};
  const auto& registered = it->second;
  const auto& before = registered->Result != nullptr ? registered->Result->Problems : std::vector<AnalyzeProblemPtr>{};
  const auto& now = test->Result != nullptr ? test->Result->Problems : std::vector<AnalyzeProblemPtr>{};
  if (before.size() == now.size()) return {true, nullptr};
  std::string listed;
  for (const auto* list : {&before, &now}) {
    for (const auto& p : *list) listed += (listed.empty() ? "" : ", ") + (p != nullptr ? p->Message() : "<nil>");
  }
  return {false, internalError(errors::ErrTooManyResults, base::MakeData("[" + listed + "]"))};
}

base::ErrorPtr quillmarkExecution::markUNSATandUpdateReachability(Path& path, const ast::NodePtr& n,
                                                                  const ast::NodePtr& parent) {
  if (!isControlFlowAnalysisSupported || controlFlowGraph == nullptr) return nullptr;
  ast::flow::Decrement d;
  if (n == nullptr && std::dynamic_pointer_cast<ast::StatementIf>(parent) != nullptr) {
    d = controlFlowGraph->DecrementReachabilityAfterStatement(parent);
  } else {
    d = controlFlowGraph->DecrementReachability(n);
  }
  if (d.err) return d.err;
  if (!d.nodes.empty()) {
    sendProblem(problemWithMessage(errors::StaticProblemUnreachableCode));
    for (const auto& unreachable : d.nodes) coverage.deleteCoverage(unreachable);
  }
  if (d.unreachable) coverage.updateCoverage(path);
  return nullptr;
}

base::ErrorPtr quillmarkExecution::withNewErrorPath(Path& path, const ast::NodePtr& node, NodeCoverage outcome,
                                                    const ErrorPathHandler& handler) {
  if (outcome == NodeCoverageErrorTypeOverflow && overflowOpensNoPath) return nullptr;
  if (!coverage.needsCoverage(path, node, outcome)) return nullptr;
  if (auto f = path.scope.Function(); f.err == nullptr && f.value != nullptr && f.value->Modifier.IsTrusted()) {
    path.Cover(node, outcome);
    return nullptr;
  }
  auto errorPath = clone(path);
  errorPath->Cover(node, outcome);
  return handler(*errorPath);
}

}  // namespace quillmark::symbolicexecution
