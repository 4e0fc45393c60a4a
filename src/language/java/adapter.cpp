#include "language/java/adapter.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "language/java/ast/names.h"
#include "language/java/partialtest/partialtest.h"
#include "language/java/symbol/overload.h"
#include "language/java/symbol/symbols.h"
#include "language/java/testrun.h"
#include "language/java/unittest/junit.h"
#include "language/java/unittest/mockito.h"
#include "language/testfile.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/project/settings.h"

namespace quillmark::language::java {

namespace errs = quillmark::model::errors;
namespace mast = quillmark::model::ast;

namespace {

ErrorPtr notProvided(const char* operation) {
  return errs::NewInternalError(errs::ErrNotImplemented, base::MakeData(std::string(operation)));
}

}  // namespace

CompletePartialTestResult Adapter::CompletePartialTest(const std::string& cachePath, const std::string& dataPath,
                                                       const std::string& buildPath,
                                                       const std::shared_ptr<model::AnalyzeTest>& ts) {
  if (ErrorPtr err = partialtest::CompletePartialTest(cachePath, dataPath, buildPath, ts)) return {nullptr, {}, err};
  return {ts, {}, nullptr};
}

ExecuteUnitTestResult Adapter::ExecuteUnitTest(const std::string& cachePath, const std::string& dataPath,
                                               const std::string& buildPath, const AnalyzeTests& ts) {
  auto backend = NewJaCoCoBackend();
  return java::ExecuteUnitTest(*this, *backend, cachePath, dataPath, buildPath, ts);
}

base::Result<std::string> Adapter::Format(const std::string&) { return notProvided("Java.Format"); }

base::Result<model::UnitTestFile> Adapter::GenerateUnitTest(const std::string& cachePath, const std::string& dataPath,
                                                            const AnalyzeTests& constTests) {
  if (constTests.empty()) return model::UnitTestFile{};
  AnalyzeTests ts = constTests;
  std::stable_sort(ts.begin(), ts.end(), model::AnalyzeTestByOrder{});
  UnitTestTargets targets = CheckUnitTestTargets(ts);
  if (targets.err != nullptr) return targets.err;
  auto generator = unittest::NewTestGeneratorJUnit(cachePath, targets.package, targets.path,
                                                   std::make_shared<unittest::MockGeneratorMockito>());
  if (ErrorPtr err = generator->AddTests(ts)) return err;
  auto text = generator->Format();
  if (!text.ok()) return text.err;
  if (ts.front() == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrMalformedData));
  auto path = unittest::TestFilePath(targets.path, dataPath, *ts.front());
  if (!path.ok()) return path.err;
  model::UnitTestFile file;
  file.Path = path.value;
  file.Data = std::move(text.value);
  return file;
}

base::Result<model::UnitTestFile> Adapter::GenerateUnitTestSkeletons(const std::string&, const std::string&,
                                                                     const AnalyzeSymbols&) {
  return notProvided("Java.GenerateUnitTestSkeletons");
}

base::Result<model::ast::NodePtr> Adapter::HandleRuntimeProblemSymbolically(model::ast::Scope& scope,
                                                                            const RuntimeProblem& problem) {
  if (dynamic_cast<const RuntimeProblemNilDereference*>(&problem) == nullptr) return model::ast::NodePtr{};
  auto name = symbol::MangledName(scope, "java/lang/NullPointerException//NullPointerException", {});
  if (!name.ok()) return name.err;
  auto identifier = std::make_shared<mast::Identifier>();
  identifier->Name = name.value;
  auto call = std::make_shared<mast::Call>();
  call->Function = identifier;
  auto thrown = std::make_shared<mast::Throw>();
  thrown->Expression = call;
  return model::ast::NodePtr(thrown);
}

model::language::Language Adapter::Language() const { return model::language::LanguageJava; }

base::Result<std::string> Adapter::PackageOfFile(const std::string& dataPath, const std::string& file) {
  return symbol::PackageOfFile(dataPath, file);
}

std::string Adapter::ReadableProblemMessage(const model::errors::Problem& problem) const {
  if (problem.Text.empty()) return problem.Message();
  for (const auto& row : partialtest::JavaExceptionMessages()) {
    if (row.Message == problem.Text) return "uncaught " + row.Exception;
  }
  return problem.Text;
}

std::string Adapter::ReadableSymbolName(const std::string& name) const {
  std::string base = name;
  if (!base.empty() && base.back() == '!') {
    base.pop_back();
  } else if (base.size() > 32 && base[base.size() - 33] == '!') {
    base.resize(base.size() - 33);
  }
  return ast::ConvertPackagePathToJavaPackagePath(base);
}

FilesResult Adapter::Signatures(const std::string&, const std::string&, const std::shared_ptr<model::AnalyzeProject>&) {
  return {{}, {}, notProvided("Java.Signatures")};
}

StandardLibraryResult Adapter::StandardLibrary(const std::string& cachePath, const std::string& rootPath) {
  const std::string dataPath =
      (std::filesystem::path(rootPath) / "conf" / "language" / "java" / "dependencies" / "stdlib").string();
  std::error_code ec;
  if (!std::filesystem::is_directory(dataPath, ec)) {
    ErrorPtr existence = ec ? base::NewError(ec.message()) : base::NewError("not a directory");
    return {{}, {}, errs::NewCompoundError(errs::ErrNoSuchFileOrDirectory, base::MakeData(dataPath), existence)};
  }
  auto project = std::make_shared<model::AnalyzeProject>();
  project->Project = std::make_shared<model::Project>();
  project->Project->Configuration = std::make_shared<model::ProjectConfiguration>();
  project->Project->Configuration->Code.DoNotLoadStandardLibrary = true;
  auto offset = model::project::OffsetPathForURL("", dataPath);
  if (!offset.ok()) return {{}, {}, offset.err};
  if (!offset.value.empty()) project->Project->Configuration->PathOffset = offset.value;
  auto r = SymbolsAndPackages(cachePath, dataPath, project, false);
  return {std::move(r.packages), std::move(r.problems), std::move(r.err)};
}

FilesResult Adapter::Symbols(const std::string& cachePath, const std::string& dataPath,
                             const std::shared_ptr<model::AnalyzeProject>& project, bool collectSymbols) {
  auto r = SymbolsAndPackages(cachePath, dataPath, project, collectSymbols);
  return FilesResult{std::move(r.files), std::move(r.problems), std::move(r.err)};
}

SymbolsAndPackagesResult Adapter::SymbolsAndPackages(const std::string& cachePath, const std::string& dataPath,
                                                     const std::shared_ptr<model::AnalyzeProject>& project,
                                                     bool collectSymbols) {
  auto r = symbol::Symbols(cachePath, dataPath, project, collectSymbols);
  SymbolsAndPackagesResult out;
  out.files = std::move(r.files);
  out.packages = std::move(r.packages);
  for (const auto& [node, file] : r.fileOfDeclaration) {
    if (auto d = std::dynamic_pointer_cast<model::ast::Declaration>(node)) out.declarationFiles[d] = file;
  }
  out.problems = std::move(r.problems);
  out.err = std::move(r.err);
  return out;
}

std::shared_ptr<Adapter> DefaultAdapter() {
  static const auto adapter = std::make_shared<Adapter>();
  return adapter;
}

void RegisterDefaultAdapter() { language::RegisterAdapter(DefaultAdapter()); }

}  // namespace quillmark::language::java
