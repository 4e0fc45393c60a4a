// The skeleton run: the signatures of the workspace's functions, one
// skeleton test per function added to the regular test file of its source.
#include <sys/stat.h>

#include <algorithm>

#include "cmd/quillmark-local/generate/files.h"
#include "cmd/quillmark-local/generate/generate.h"
#include "cmd/quillmark-local/generate/sources.h"
#include "log/log.h"
#include "model/projecttest.h"

namespace quillmark::cmd::quillmark_local::generate {

using base::ErrorPtr;
using language::AdapterPtr;

// Returns the cursor of the first skeleton in path order, or nullopt if there was none. Only a
// failed initialisation makes the call itself fail, and then fileFailures is left untouched.
// Errors of single files are logged and collected while the loop goes on.
base::Result<std::optional<model::ast::location::FileLocation>> UnitTestSkeletons(
    const Generator& generator, const model::AnalyzeFilters& filters, model::UnitTestStyle style,
    const RunOptions& options, std::vector<base::ErrorPtr>* fileFailures) {
  base::Result<Initialized> init = InitProject(generator, filters);
  if (init.err != nullptr) return init.err;
  model::Result& result = init.value.Result;
  // A reference into the project, so style and policy reach the adapters through it. Both must be
  // set before the sources are collected.
  auto& configuration = *init.value.Project->Project->Configuration;
  configuration.TestGeneration.UnitTestStyle = style;
  configuration.TestGeneration.TestFilePolicy = model::TestFilePolicyAppend;

  const std::vector<AdapterPtr> adapters = AdaptersOf(options);
  const std::map<model::language::Language, AdapterPtr> lookup = LookupOf(adapters);

  SourceFiles found = CollectSourceFiles(generator, SourceQuery::Signatures, "Unit test skeleton generation", result,
                                         adapters, init.value.Project);
  // Ordering by path makes the run, and with it the choice of the cursor, repeatable. Entries
  // without file information are skipped, and of two with the same path the later one wins.
  std::map<std::string, std::shared_ptr<model::AnalyzeFileWithSymbols>> files;
  for (const auto& file : found.files) {
    if (file->File != nullptr && file->File->File != nullptr) files[file->File->File->Path] = file;
  }
  const std::string dataPath = generator.WorkspacePath + "/";
  const Workspace workspace(generator.WorkspacePath);

  std::optional<model::ast::location::FileLocation> cursor;
  std::vector<ErrorPtr> failures;
  for (const auto& [source, file] : files) {
    const std::string shown = ShownPath(source);
    // A copy, so that sorting leaves the file's own list alone. The stable sort keeps symbols that
    // compare equal in the order the adapter gave.
    language::AnalyzeSymbols symbols = file->Symbols;
    std::stable_sort(symbols.begin(), symbols.end(), model::AnalyzeSymbolByOrder{});
    AdapterPtr adapter = AdapterOf(lookup, file->File->File->Language);
    base::Result<model::UnitTestFile> rendered = adapter->GenerateUnitTestSkeletons(generator.CachePath, dataPath,
                                                                                    symbols);
    if (rendered.err != nullptr) {
      log::Errorf("%s: %s", shown, FileErrorText(rendered.err));
      failures.push_back(rendered.err);
      continue;
    }
    // Files that yield no tests are passed over, so a later file can still supply the cursor.
    if (!cursor.has_value() && !rendered.value.Tests.empty() && rendered.value.Tests.front() != nullptr) {
      cursor = rendered.value.Tests.front()->Cursor;
    }
    for (const auto& test : rendered.value.Tests) {
      if (test == nullptr) continue;
      log::Infof("%s: generated test at %s", test->Position.File, test->Cursor.String());
    }
    const std::string path = workspace.absolute(rendered.value.Path);
    struct stat st {};
    // Has to be asked before the write, after which the file exists either way. lstat does not
    // follow links, so a link does not count as an existing test file.
    const bool existed = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Receives the failures list itself, so there is no else branch here to record a failed write.
    if (WriteTestFile(workspace, source, path, rendered.value.Data, failures)) {
      log::Infof("%s: %s unit test file %s", shown, existed ? "updated" : "generated", ShownPath(BaseName(path)));
    }
  }
  if (fileFailures != nullptr) *fileFailures = std::move(failures);
  return cursor;
}

}  // namespace quillmark::cmd::quillmark_local::generate
