// The driver behind the editor features.
#include "cmd/quillmark-local/language-server/generation.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "log/log.h"
#include "model/analyze.h"
#include "model/errors/errors.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::cmd::quillmark_local::language_server {

namespace {

// The number of a language, as the run records carry it.
model::language::LanguageID languageID(const model::language::Language& language) {
  if (language == model::language::LanguageGolang) return model::language::LanguageIDGolang;
  if (language == model::language::LanguageJava) return model::language::LanguageIDJava;
  if (language == model::language::LanguageC) return model::language::LanguageIDC;
  if (language == model::language::LanguageJavaScript) return model::language::LanguageIDJavaScript;
  return model::language::LanguageIDUnknown;
}

// A folder of its own below the system's temporary folder, removed with the
// guard.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quillmark-review-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class DriverGeneration final : public Generation {
 public:
  base::Result<model::Result> UnitTests(const generate::Generator& generator, const model::AnalyzeFilters& filters,
                                        const std::string& testDirectory, generate::FileUpdatePolicy policy) override {
    return generate::UnitTests(generator, filters, testDirectory, policy);
  }

  base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(
      const generate::Generator& generator, const model::AnalyzeFilters& filters, model::UnitTestStyle style) override {
    return generate::UnitTestSkeletons(generator, filters, style);
  }

  // The driver's whole run, with its test files placed in a scratch folder
  // that is removed afterwards and nothing deleted; the tests come back
  // from the run's records.
  base::Result<language::AnalyzeTests> Tests(const generate::Generator& generator,
                                             const model::AnalyzeFilters& filters) override {
    ScratchFolder scratch;
    if (scratch.path().empty()) {
      return base::ErrorPtr(model::errors::NewInternalError(base::NewError("cannot create a temporary folder")));
    }
    auto run = generate::UnitTests(generator, filters, scratch.path() + "/", generate::FileUpdatePolicyOverwriteUpdated);
    if (!run.ok()) return run.err;
    const model::Result& result = run.value;
    language::AnalyzeTests tests;
    if (!result.Tests) return tests;
    std::shared_ptr<model::ProjectFetch> fetch = result.Project != nullptr ? result.Project->ProjectFetch() : nullptr;
    for (const auto& test : *result.Tests) {
      if (test == nullptr || test->Symbol == nullptr || test->Symbol->File == nullptr) continue;
      auto t = std::make_shared<model::AnalyzeTest>();
      t->Project = result.Project;
      t->Fetch = fetch;
      t->LanguageID = languageID(test->Symbol->File->Language);
      t->File = test->Symbol->File;
      t->Symbol = test->Symbol;
      t->Test = test;
      tests.push_back(std::move(t));
    }
    return tests;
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
};

}  // namespace

std::shared_ptr<Generation> NewDriverGeneration() { return std::make_shared<DriverGeneration>(); }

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
