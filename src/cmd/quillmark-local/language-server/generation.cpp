// The driver behind the editor features.
#include "cmd/quillmark-local/language-server/generation.h"

#include "log/log.h"
#include "model/analyze.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"
#include "model/symbol.h"
#include "symbolicexecution/analyze.h"

namespace quillmark::cmd::quillmark_local::language_server {

namespace {

// The engine, with every problem of an exploration tied to its function, so
// that a problem without a place of its own can be shown on the function's
// declaration.
symbolicexecution::AnalyzeResultValue analyzeWithOrigin(const std::string& cachePath,
                                                        const std::shared_ptr<model::AnalyzeSymbol>& symbol) {
  symbolicexecution::AnalyzeResultValue value = generate::AnalyzeWithDependencies(cachePath, symbol);
  // Without a function there is no origin to add, and the code below dereferences the symbol.
  if (symbol == nullptr) return value;
  auto tie = [&](const base::ErrorPtr& problem) -> base::ErrorPtr {
    if (problem == nullptr) return problem;
    auto analyzed = model::AsAnalyzeProblem(problem);
    // An origin that is already known is kept, so a problem tied to another function is not moved
    // to this one.
    if (analyzed != nullptr && analyzed->Origin.Symbol != nullptr) return problem;
    return model::AddFileOriginToError(*symbol, problem);
  };
  // The tie may return a different error object, so the result has to be stored back into the
  // list.
  for (auto& problem : value.problems) problem = tie(problem);
  for (const auto& test : value.tests) {
    if (test == nullptr || test->Result == nullptr) continue;
    for (auto& problem : test->Result->Problems) {
      // Problems inside a test result are already analysis problems, so their origin is set in
      // place. Only those without a symbol are changed, by the same rule as above.
      if (problem != nullptr && problem->Origin.Symbol == nullptr) problem->Origin = symbol->Origin();
    }
  }
  return value;
}

class DriverGeneration final : public Generation {
 public:
  base::Result<model::Result> UnitTests(const generate::Generator& generator, const model::AnalyzeFilters& filters,
                                        const std::string& testDirectory, generate::FileUpdatePolicy policy) override {
    generate::RunOptions options;
    // Puts the wrapper in place of the engine call for this run. The origins it adds are what the
    // server falls back on when a problem has no line of its own.
    options.Analyze = analyzeWithOrigin;
    auto run = generate::RunUnitTests(generator, filters, testDirectory, policy, options);
    if (!run.ok()) return run.err;
    return std::move(run.value.Result);
  }

  base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(
      const generate::Generator& generator, const model::AnalyzeFilters& filters, model::UnitTestStyle style) override {
    return generate::UnitTestSkeletons(generator, filters, style);
  }

  // The driver's phases up to the exploration, without rendering or writing.
  base::Result<language::AnalyzeTests> Tests(const generate::Generator& generator, const model::AnalyzeFilters& filters,
                                             const language::AdapterPtr& adapter) override {
    // A failure to set up the project is returned as it is, before any symbols are looked up.
    auto init = generate::InitProject(generator, filters);
    if (!init.ok()) return init.err;
    // The phases below report internal failures by throwing, while callers of this interface check
    // a Result. The catch turns such a failure into an internal error that carries its text; other
    // exceptions pass through.
    try {
      generate::GeneratorUnitTests run(generator);
      // Only the caller's adapter is handed over, so the other registered adapters take no part in
      // a review.
      auto symbols = run.Symbols(init.value.Result, {adapter}, init.value.Project);
      language::AnalyzeTests tests;
      // The tests come grouped by file. The groups are joined and their keys dropped, as each test
      // has its own file record; the server sorts the list afterwards.
      for (auto& [file, fileTests] : run.Generate(init.value.Result, symbols)) {
        tests.insert(tests.end(), fileTests.begin(), fileTests.end());
      }
      return tests;
    } catch (const base::InternalFailure& failure) {
      return base::ErrorPtr(model::errors::NewInternalError(model::errors::ErrRecoverPanic,
                                                            base::MakeData(std::string(failure.what()))));
    }
  }

  language::AdapterPtr Adapter(const model::language::Language& language) override {
    // The registry raises while it is empty; here that is only "none".
    try {
      auto lookup = language::AdaptersLookup();
      auto it = lookup.find(language);
      return it != lookup.end() ? it->second : nullptr;
    } catch (const base::InternalFailure&) {
      return nullptr;
    }
  }

  // The qualified name is needed: a plain AdapterOfFile would find this method and call itself
  // without end.
  language::AdapterPtr AdapterOfFile(const std::string& path) override { return language::AdapterOfFile(path); }
};

}  // namespace

std::shared_ptr<Generation> NewDriverGeneration() { return std::make_shared<DriverGeneration>(); }

// For example, "a*[1].go" becomes "a[*][[]1].go". The "]" stays as it is, since it has no special
// meaning outside a class. Every other byte is copied unchanged, and an empty path gives an empty
// pattern.
std::string EscapeFilePattern(std::string_view relativePath) {
  std::string out;
  out.reserve(relativePath.size());
  for (char c : relativePath) {
    if (c == '*' || c == '?' || c == '[') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quillmark::cmd::quillmark_local::language_server
