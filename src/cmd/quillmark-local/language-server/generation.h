// The generation work behind the editor features: the same driver that the
// console commands run, and the registered language adapters. The server
// reaches both through this interface only, so that tests can put a fake in
// their place.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "cmd/quillmark-local/generate/generate.h"
#include "language/adapter.h"
#include "model/ast/location/location.h"
#include "model/filter.h"
#include "model/language/language.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/result.h"

namespace quillmark::cmd::quillmark_local::language_server {

class Generation {
 public:
  virtual ~Generation() = default;

  // The driver's runs, unchanged.
  [[nodiscard]] virtual base::Result<model::Result> UnitTests(const generate::Generator& generator,
                                                              const model::AnalyzeFilters& filters,
                                                              const std::string& testDirectory,
                                                              generate::FileUpdatePolicy policy) = 0;
  [[nodiscard]] virtual base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(
      const generate::Generator& generator, const model::AnalyzeFilters& filters, model::UnitTestStyle style) = 0;
  // The tests that the adapter's functions in the files of the filters give,
  // each with the records of its project, file and function, in no fixed
  // order. Nothing is written or deleted.
  [[nodiscard]] virtual base::Result<language::AnalyzeTests> Tests(const generate::Generator& generator,
                                                                   const model::AnalyzeFilters& filters,
                                                                   const language::AdapterPtr& adapter) = 0;
  // The registered adapter of the language, or null when there is none.
  [[nodiscard]] virtual language::AdapterPtr Adapter(const model::language::Language& language) = 0;
  // The registered adapter whose file extension the path has, or null.
  [[nodiscard]] virtual language::AdapterPtr AdapterOfFile(const std::string& path) = 0;
};

// One open test review: the generated tests the user has not accepted yet.
struct TestReview {
  language::AdapterPtr Adapter;
  language::AnalyzeTests Tests;  // in review order
  model::UnitTestFile ReviewFile;  // one entry of Tests per rendered test
  std::string Workspace;  // ending in "/"
  // Set when the last test was accepted; a finished review accepts nothing.
  bool Finished = false;
};

// The driver and the process-wide adapter registry.
[[nodiscard]] std::shared_ptr<Generation> NewDriverGeneration();

// A file pattern that matches exactly the given relative path: the
// characters that the glob syntax gives a meaning ("*", "?", "[") are put
// into classes of their own, so a file named "a*.go" selects no other file.
[[nodiscard]] std::string EscapeFilePattern(std::string_view relativePath);

}  // namespace quillmark::cmd::quillmark_local::language_server
