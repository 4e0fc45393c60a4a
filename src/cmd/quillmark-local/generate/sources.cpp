// Problems as a run logs and collects them, and the one loop over the
// adapters that hands over the source files of a workspace.
#include "cmd/quillmark-local/generate/sources.h"

#include "base/format.h"
#include "base/shutdown.h"
#include "base/thread.h"
#include "cmd/quillmark-local/format/format.h"
#include "cmd/quillmark-local/generate/files.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"
#include "solver/z3.h"

namespace quillmark::cmd::quillmark_local::generate {

using base::ErrorPtr;
using language::AdapterPtr;

// Turns failures into log lines and result entries, and asks the adapters one after the other for
// their source files. CollectSourceFiles is the centre: each failure or source problem it meets
// goes through AddProblemToResults, which logs the text ProblemLine builds and stores the error
// itself in the result. The adapter helpers choose the list that loop can run over and find one
// adapter by language. The remaining helpers read a file, a name, a severity or a carried error
// out of a problem, symbol or exception. No state is kept between calls: all of it travels in the
// parameters.
std::string EmbeddedErrorText(const model::ProjectConfigurationFeatureFlags& flags, const ErrorPtr& err) {
  std::string text = err->Message();
  if (!flags.HideInternalDebugInformation) return text;
  std::string shown = model::errors::WithoutStackTraces(text);
  // A change in length is the sign that a trace was cut. The full text then goes to the debug log,
  // so hiding it from the message does not lose it.
  if (shown.size() != text.size()) log::Debugf("Shown without its stack trace: %s", text);
  return shown;
}

std::string ProblemFile(const ErrorPtr& err) {
  if (model::AnalyzeProblemPtr p = model::AsAnalyzeProblem(err); p != nullptr) {
    // The problem's own file wins over the file of its origin. An analyze problem with neither
    // ends here with "" and is not tried as the other problem type below.
    if (!p->File.empty()) return p->File;
    if (p->Origin.File != nullptr) return p->Origin.File->Path;
    return "";
  }
  auto p = std::dynamic_pointer_cast<const model::errors::Problem>(err);
  return p != nullptr ? p->File : "";
}

std::string ProblemLine(const model::ProjectConfigurationFeatureFlags& flags, const language::Adapter* adapter,
                        const ErrorPtr& err, const model::AnalyzeSymbol* symbol) {
  // Stays empty without a symbol, so that the line then starts with the error's own text and no
  // stray separator.
  std::string identifier;
  if (symbol != nullptr) {
    std::string file = symbol->File != nullptr ? ShownPath(symbol->File->Path) : "";
    std::string name = symbol->Symbol != nullptr ? symbol->Symbol->Name() : "";
    // Without an adapter the symbol's raw name is shown.
    if (adapter != nullptr) name = adapter->ReadableSymbolName(name);
    identifier = file + ": " + name;
    if (model::AnalyzeProblemPtr problem = model::AsAnalyzeProblem(err);
        problem != nullptr && problem->Location.has_value()) {
      identifier = base::Format("%s:%d:%d: %s", file, problem->Location->Line, problem->Location->Column, name);
    }
  }
  if (!identifier.empty()) identifier += ": ";
  std::string text = format::Error(adapter, err, flags.HideInternalDebugInformation);
  // A problem of the translation that cost one function names it after
  // the file, as the function's own problems do.
  if (model::AnalyzeProblemPtr problem = model::AsAnalyzeProblem(err);
      symbol == nullptr && problem != nullptr && !problem->FunctionName.empty()) {
    const std::string name = adapter != nullptr ? adapter->ReadableSymbolName(problem->FunctionName)
                                                : problem->FunctionName;
    // Looks for a colon followed by a space, so the colons inside "a.go:3:1: " do not end the
    // prefix early.
    const size_t file = text.find(": ");
    const bool withFile = problem->Origin.File != nullptr && !problem->Origin.File->Path.empty() &&
                          text.starts_with(problem->Origin.File->Path) && file != std::string::npos;
    // The name goes in behind the position when the text starts with the origin's path: "a.go:3:1:
    // bad type" for the function Abs becomes "a.go:3:1: Abs: bad type". In other cases the name
    // leads the text.
    text = withFile ? text.substr(0, file + 2) + name + ": " + text.substr(file + 2) : name + ": " + text;
  }
  return identifier + text;
}

void AddProblemToResults(const model::ProjectConfigurationFeatureFlags& flags, const language::Adapter* adapter,
                         model::Result& result, const ErrorPtr& err, const model::AnalyzeSymbol* symbol) {
  // The log gets the readable line, while the result keeps the error object, which later code can
  // still inspect by type.
  log::Infof("%s", ProblemLine(flags, adapter, err, symbol));
  result.AddProblem(err);
}

bool Unconfirming(const ErrorPtr& problem) {
  // The time-out is tested first because it counts whatever the severity of the problem that
  // contains it.
  if (model::errors::ContainsError(problem, model::errors::ErrTestGenerationTimedOut)) return true;
  auto p = std::dynamic_pointer_cast<const model::errors::Problem>(problem);
  // An error that is no Problem has no severity to judge by, so it counts as a failure of the
  // system.
  return p == nullptr || p->Severity == model::errors::ProblemSeverityInternal;
}

std::vector<AdapterPtr> AdaptersOf(const RunOptions& options) {
  if (!options.Adapters.empty()) return options.Adapters;
  return language::Adapters();  // raises "no registered adapters"
}

std::map<model::language::Language, AdapterPtr> LookupOf(const std::vector<AdapterPtr>& adapters) {
  std::map<model::language::Language, AdapterPtr> lookup;
  // When two adapters share a language, the later one in the list replaces the earlier.
  for (const AdapterPtr& a : adapters) lookup[a->Language()] = a;
  return lookup;
}

AdapterPtr AdapterOf(const std::map<model::language::Language, AdapterPtr>& lookup,
                     const model::language::Language& language) {
  auto it = lookup.find(language);
  // The raise has to leave the function, as the next line reads through the iterator.
  if (it == lookup.end()) base::Raise(base::Format("unknown language adapter with language %q", language));
  return it->second;
}

std::string ReadableName(const language::Adapter& adapter, const model::AnalyzeSymbol& symbol) {
  std::string file = symbol.File != nullptr ? ShownPath(symbol.File->Path) : "";
  std::string name = symbol.Symbol != nullptr ? symbol.Symbol->Name() : "";
  return file + ": " + adapter.ReadableSymbolName(name);
}

ErrorPtr RaisedError(const std::exception& failure) {
  if (const auto* raised = dynamic_cast<const base::InternalFailure*>(&failure); raised != nullptr) {
    // A failure that carries no error falls through to the exception's text, so the caller gets an
    // error either way.
    if (raised->error() != nullptr) return raised->error();
  }
  return base::NewError(failure.what());
}

SourceFiles CollectSourceFiles(const Generator& generator, SourceQuery query, const char* work, model::Result& result,
                               const std::vector<AdapterPtr>& adapters,
                               const std::shared_ptr<model::AnalyzeProject>& project) {
  SourceFiles out;
  // The solver's first query costs most in a fresh process: it is paid while
  // the sources are read and translated (the Java parser's run above all).
  if (query == SourceQuery::Symbols && !adapters.empty()) solver::WarmUpZ3();
  // The project itself must not be null. A missing inner project or configuration only leaves the
  // URL empty.
  const std::string url = project->Project != nullptr && project->Project->Configuration != nullptr
                              ? project->Project->Configuration->URL
                              : "";
  for (const AdapterPtr& adapter : adapters) {
    // Files gathered from earlier adapters are still returned after a stop.
    if (base::ShutdownRequested()) break;
    log::Infof("Search for %s files", adapter->Name());
    // The translation walks the syntax trees to their nesting limit: it runs
    // on a stack sized for that, whatever the process's stack limit.
    language::FilesResult found;
    base::RunWithStack([&] {
      found = query == SourceQuery::Symbols ? adapter->Symbols(generator.CachePath, url, project, true)
                                            : adapter->Signatures(generator.CachePath, url, project);
    });
    // A stop during the search kills its children: what it found then is
    // cut short (a parser's output ends mid-line) and is neither shown nor
    // used.
    if (base::ShutdownRequested()) break;
    // An adapter that fails as a whole contributes no files and no source problems, even if it
    // returned some, but the next adapter still gets its turn.
    if (found.err != nullptr) {
      // Matched by message text, so an error that merely contains the phrase counts too. A query
      // the adapter does not provide is only logged: it reaches neither the result nor
      // adapterFailures.
      if (found.err->Message().find(model::errors::ErrNotImplemented->Message()) != std::string::npos) {
        log::Infof("%s for %s are not supported with this version", work, adapter->Name());
      } else {
        AddProblemToResults(generator.FeatureFlags, adapter.get(), result, found.err, nullptr);
        out.adapterFailures.push_back(found.err);
      }
      continue;
    }
    log::Infof("Found %d %s files", found.files.size(), adapter->Name());
    if (!found.files.empty()) log::Infof("Found %d problems in %s files", found.problems.size(), adapter->Name());
    // Problems of single sources do not discard the adapter's files, which are still collected
    // below.
    for (const ErrorPtr& problem : found.problems) {
      AddProblemToResults(generator.FeatureFlags, adapter.get(), result, problem, nullptr);
      out.sourceProblems.push_back(problem);
    }
    for (const auto& [path, file] : found.files) {
      // A path without a file object is skipped, although the count logged above includes it.
      if (file == nullptr) continue;
      log::Infof("%s: found %d symbols", ShownPath(path), file->Symbols.size());
      out.files.push_back(file);
      result.AddAnalyzeFileWithSymbols(*file);
    }
  }
  return out;
}

}  // namespace quillmark::cmd::quillmark_local::generate
