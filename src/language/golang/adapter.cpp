// The Go adapter's operations apart from test execution (execute.cpp): the
// forwarding to the translator, test-file placement and test writing.
#include "language/golang/adapter.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/format.h"
#include "base/pretty.h"
#include "language/cache.h"
#include "language/fileutil.h"
#include "language/golang/ast/load.h"
#include "language/golang/ast/types.h"
#include "language/golang/symbol/transpiler.h"
#include "language/golang/unittest/styler.h"
#include "language/testfile.h"
#include "log/log.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/ast/names.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::golang {

namespace errors = model::errors;
namespace fs = std::filesystem;

namespace {

// Go's path.Dir: the part before the last "/", cleaned; "." without one.
std::string slashDir(const std::string& path) {
  // The slash stays in the substring, so "/a.go" hands "/" to CleanPath rather than an empty
  // string, and doubled slashes are cleaned away: "a//b/file.go" gives "a/b".
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return fileutil::CleanPath(path.substr(0, slash + 1));
}

// Go's path.Base: the last element after trailing slashes are dropped.
std::string slashBase(std::string path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The loop above stops at one character, so a path made of slashes alone ends as "/". It is
  // returned here because the code below would cut it down to an empty string.
  if (path == "/") return "/";
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension: from the last "." that follows the last separator.
std::string extension(const std::string& path) {
  // The index runs one ahead of the character it reads, so the unsigned counter can go down to 0
  // without wrapping round.
  for (size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    // A dot in a folder name is no extension: for "v1.2/file" the walk meets the slash first and
    // the result is empty.
    if (c == '/' || c == '\\') break;
    if (c == '.') return path.substr(i - 1);
  }
  return "";
}

// Tells whether something that can be read as a file stands at path. stat follows links, and a
// failed stat counts as absent. A directory gives false too, so a folder that bears the test
// file's name is treated as if there were no test file.
bool isRegularOrOther(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The workspace to read source files from: the data path, or, for callers
// that pass none (the generation driver), the project's own folder.
std::string workspaceOf(const std::string& dataPath, const model::Project& project) {
  // A data path is handed back unchanged, and callers append "src/..." or a file path directly to
  // the result. It therefore has to end in "/" already; only the URL gets its missing slash added
  // below.
  if (!dataPath.empty()) return dataPath;
  if (project.Configuration == nullptr || project.Configuration->URL.empty()) return "";
  std::string url = project.Configuration->URL;
  if (url.back() != '/') url += '/';
  return url;
}

// The last "/" element of a package path, and of that the part after its
// last "-" (a package path ending in go-yaml gives yaml).
std::string packageNameOfPath(const std::string& packagePath) {
  std::string name = slashBase(packagePath);
  // For "example/go-named" the last element is "go-named" and the result "named". The last dash
  // counts, so "a-b-c" gives "c".
  if (auto dash = name.rfind('-'); dash != std::string::npos) name = name.substr(dash + 1);
  return name;
}

// The text of a new test file: the package clause only.
base::Result<std::string> testFileForProjectFile(const std::string& dataPath, const model::Project& project,
                                                 const model::ProjectFile& file) {
  std::string offset = project.Configuration != nullptr ? project.Configuration->PathOffset : "";
  // With a data path the source file must yield its package clause, and a failure is an error.
  // Without one, every failure below only leads on to the next way of finding the name.
  if (!dataPath.empty()) {
    auto name = ast::PackageName(dataPath, offset + file.Path);
    if (name.err != nullptr) {
      return ErrorPtr(errors::NewInternalError(
          name.err, base::MakeData(base::Format("data path %q, file %q", dataPath, offset + file.Path))));
    }
    return "package " + name.value + "\n";
  }
  // Without a data path the clause still comes from the source file's own
  // clause when its text can be had: a package's name need not be the last
  // element of its path.
  std::string text = file.Data;
  // Text already held in the record wins over reading the file. A failed read is dropped on
  // purpose of the fallback: text then stays empty and the package path decides.
  if (text.empty()) {
    if (std::string ws = workspaceOf(dataPath, project); !ws.empty()) {
      auto read = fileutil::ReadFile(ws + offset + file.Path);
      if (read.err == nullptr) text = read.value;
    }
  }
  if (!text.empty()) {
    auto source = unittest::NewTestFileSource(text);
    if (source.err == nullptr) return source;
  }
  return "package " + packageNameOfPath(file.Package) + "\n";
}

// Where the tests go and what they are added to. source is either the whole text of an existing
// test file or just a package clause, so the styler can extend both in the same way; path need not
// exist yet.
struct TestFileChoice {
  std::string path;
  std::string source;
};

// The test file the tests of file go to, with the text to extend.
base::Result<TestFileChoice> testFileForProject(const ast::Frontend& frontend, const std::string& dataPath,
                                                const model::Project& project, const model::ProjectFile& file) {
  TestFileChoice choice;
  model::TestFilePolicy policy =
      project.Configuration != nullptr ? project.Configuration->TestGeneration.TestFilePolicy : model::TestFilePolicyNew;
  if (policy == model::TestFilePolicyAppend) {
    choice.path = testFilePath(dataPath, project, file, "_test.go");
    // When nothing usable stands at the path, control leaves this branch with the "_test.go" path
    // kept and takes the bare package clause from the end of the function.
    if (isRegularOrOther(choice.path)) {
      auto text = fileutil::ReadFile(choice.path);
      if (text.err != nullptr) return ErrorPtr(errors::NewInternalError(text.err, base::MakeData(choice.path)));
      // Checked here so that a broken file is named in the error.
      auto formatted = frontend.Format(text.value);
      if (formatted.err != nullptr) {
        return ErrorPtr(errors::NewInternalError(formatted.err, base::MakeData(choice.path)));
      }
      // The text goes on as it was read. The formatted result served only to find out whether the
      // file parses.
      choice.source = std::move(text.value);
      return choice;
    }
  } else {
    // A file already at this path is not read here, so its old content, even if broken, has no
    // influence on the new text.
    choice.path = testFilePath(dataPath, project, file, "_quillmark_test.go");
  }
  auto source = testFileForProjectFile(dataPath, project, file);
  if (source.err != nullptr) return source.err;
  choice.source = std::move(source.value);
  return choice;
}

// The result record of a finished test file.
model::UnitTestFile createUnitTestFile(const std::string& dataPath, const unittest::TestFileResult& result,
                                       const std::string& path) {
  model::UnitTestFile file;
  file.Data = result.Source;
  file.Path = path;
  std::string relative = path;
  // Positions are reported relative to the workspace: with data path "/ws/", the path
  // "/ws/pkg/a_test.go" becomes "pkg/a_test.go". file.Path keeps the full path.
  if (!dataPath.empty() && relative.starts_with(dataPath)) relative = relative.substr(dataPath.size());
  for (const unittest::Positions& p : result.Tests) {
    // Offsets in Positions count from 1, so that 0 can mean "no position". A null entry is pushed
    // for such a test to keep the indexes of file.Tests in step with those of result.Tests.
    if (p.Begin == 0) {
      file.Tests.push_back(nullptr);
      continue;
    }
    auto test = std::make_shared<model::UnitTest>();
    // The step back by one turns the stored value into the zero-based offset that Position is
    // given: a Begin of 1 is the first byte of the file.
    ast::LineColumn begin = result.File.Position(p.Begin - 1);
    test->Position = {relative, begin.line, begin.column};
    test->Cursor = {relative, 0, 0};
    if (p.Cursor != 0) {
      ast::LineColumn cursor = result.File.Position(p.Cursor - 1);
      test->Cursor = {relative, cursor.line, cursor.column};
    }
    file.Tests.push_back(std::move(test));
  }
  return file;
}

// The package clause of the workspace folder of an import path, when the
// folder and a Go file in it are found (Go-path layout: "src/<path>", or the
// workspace folder itself named as the path's first element).
std::string packageClauseOfImportPath(const std::string& workspace, const std::string& importPath) {
  // The candidates are tried in this order, "src/<path>" first. For the workspace "/home/calc/"
  // and the import path "calc/util" they are "/home/calc/src/calc/util" and "/home/calc/util".
  std::vector<std::string> folders{workspace + "src/" + importPath};
  std::string wsName = slashBase(workspace);
  if (importPath == wsName) {
    folders.push_back(workspace);
  } else if (importPath.starts_with(wsName + "/")) {
    // One more than the name's length is cut off to drop the slash as well, since workspace
    // already ends in one.
    folders.push_back(workspace + importPath.substr(wsName.size() + 1));
  }
  for (const std::string& folder : folders) {
    std::error_code ec;
    // The overload with an error code reports a missing folder as false instead of throwing, which
    // matters because most import paths may have no folder in the workspace.
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<std::string> goFiles;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      std::string name = entry.path().filename().string();
      // Test files are left out because Go lets them carry a different clause, the package name
      // with "_test" added.
      if (name.ends_with(".go") && !name.ends_with("_test.go") && entry.is_regular_file(ec)) goFiles.push_back(name);
    }
    // Directory iteration has no set order. Sorting makes the file that is asked first, and so the
    // name found, the same on every run.
    std::sort(goFiles.begin(), goFiles.end());
    for (const std::string& name : goFiles) {
      // A file whose clause cannot be read is passed over, and the next one in the folder is
      // asked.
      auto clause = ast::PackageName(folder, folder + "/" + name);
      if (clause.err == nullptr) return clause.value;
    }
  }
  return "";
}

// The package clauses of the workspace packages the tests' symbols refer to,
// so that values of another package are qualified by that package's name.
void fillPackageNames(ast::Generator& generator, const std::string& workspace, const AnalyzeTests& ts) {
  if (workspace.empty()) return;
  for (const auto& t : ts) {
    if (t->Symbol == nullptr || !t->Symbol->Packages.has_value()) continue;
    for (const auto& [path, package] : *t->Symbol->Packages) {
      // Names already known are kept and their folders not searched again. A path that gave no
      // name is not recorded, so it is looked up anew when a later test refers to it.
      if (path.empty() || generator.PackageNames.contains(path)) continue;
      if (std::string name = packageClauseOfImportPath(workspace, path); !name.empty()) {
        generator.PackageNames[path] = name;
      }
    }
  }
}

// Builds the text that errors carry to show which tests were being written. A name appears once
// per test, so two tests of one function list it twice; a test without a symbol adds an empty
// name, since this also runs for malformed input.
base::DataPtr testsData(const AnalyzeTests& ts) {
  std::string names;
  for (const auto& t : ts) {
    if (!names.empty()) names += ", ";
    names += t->Symbol != nullptr ? t->Symbol->Name() : "";
  }
  return base::MakeData("tests of " + names);
}

}  // namespace

std::string testFilePath(const std::string& dataPath, const model::Project& project, const model::ProjectFile& file,
                         const std::string& suffix) {
  std::string prefix = project.OffsetPath(dataPath);
  std::string dir = slashDir(file.Path);
  // A file at the top has the directory ".", which is dropped so that "main.go" gives
  // "main_quillmark_test.go" and not "./main_quillmark_test.go". For "a//b/file.go" under "/ws/"
  // the parts are "/ws/", "a/b/", "file" and the suffix.
  dir = dir == "." ? "" : dir + "/";
  std::string base = slashBase(file.Path);
  // The extension includes its dot, so cutting its length from "file.go" leaves "file". A name
  // without an extension is used whole.
  if (std::string ext = extension(file.Path); !ext.empty() && base.ends_with(ext)) {
    base.resize(base.size() - ext.size());
  }
  return prefix + dir + base + suffix;
}

// Answers with ErrNotImplemented whatever it is given. The arguments are not looked at, so a null
// test is accepted, and the result's test is left unset.
CompletePartialTestResult Adapter::CompletePartialTest(const std::string&, const std::string&, const std::string&,
                                                       const std::shared_ptr<model::AnalyzeTest>&) {
  CompletePartialTestResult r;
  r.err = errors::NewInternalError(errors::ErrNotImplemented, base::MakeData("Golang.CompletePartialTest"));
  return r;
}

base::Result<std::string> Adapter::Format(const std::string& src) { return frontend_.Format(src); }

std::optional<std::string> Adapter::GeneratedTestFile(const model::Project& project,
                                                      const model::ProjectFile& file) const {
  // Generated files end in "_test.go" too, so this check also keeps them from being given test
  // files of their own.
  if (!file.Path.ends_with(".go") || file.Path.ends_with("_test.go")) return std::nullopt;
  // The empty data path makes the answer relative to the workspace, with the project's PathOffset
  // still in front.
  return testFilePath("", project, file, "_quillmark_test.go");
}

base::Result<MergeResult> Adapter::MergeUnitTestFile(const MergeRequest& request) {
  ast::MergeRequest req;
  req.existing = request.existing;
  req.fresh = request.rendered;
  req.keep_unowned = request.keepUnowned;
  for (const MergeOwner& owner : request.owners) {
    // Without a symbol there is no function name to match tests against, so such an owner takes no
    // part in the merge.
    if (owner.symbol == nullptr) continue;
    // The front end takes the action as a word. Any action other than Replace and Keep is sent as
    // "more", so a new MergeAction value needs its own case here.
    const char* action = owner.action == MergeAction::Replace ? "replace"
                         : owner.action == MergeAction::Keep  ? "keep"
                                                              : "more";
    // Two names are sent per owner, the one with the prefix of generated tests first and the plain
    // "Test<Name>" second. The fields are filled by position, so their order must match the owner
    // type of ast::MergeRequest.
    req.owners.push_back({unittest::TestFunctionNameForSymbol(*owner.symbol, unittest::QuillmarkTestNamePrefix, ""),
                          unittest::TestFunctionNameForSymbol(*owner.symbol, "", ""), action});
  }
  auto merged = frontend_.Merge(req);
  if (merged.err != nullptr) return merged.err;
  return MergeResult{std::move(merged.value.source), merged.value.replaced, merged.value.kept, merged.value.dropped};
}

base::Result<model::UnitTestFile> Adapter::GenerateUnitTest(const std::string& cachePath, const std::string& dataPath,
                                                            const AnalyzeTests& constTests) {
  // An empty list is no error and gives a record with an empty path. The check also has to precede
  // ts.front() below.
  if (constTests.empty()) return model::UnitTestFile{};
  // Sorted as a copy: the caller's list is const (it may be a temporary).
  AnalyzeTests ts = constTests;
  // Record order decides the order of the functions in the written file; tests that compare equal
  // keep the order the caller gave them.
  std::stable_sort(ts.begin(), ts.end(), model::AnalyzeTestByOrder{});

  // Everything below takes the project, file and package from the first test alone. That holds for
  // the whole list only because tests with differing targets are refused here.
  UnitTestTargets targets = CheckUnitTestTargets(ts);
  if (targets.err != nullptr) return ErrorPtr(errors::NewInternalError(targets.err, testsData(ts)));

  const auto& first = ts.front();
  if (first->Project == nullptr || first->File == nullptr || first->Symbol == nullptr) {
    return ErrorPtr(errors::NewInternalError(errors::ErrMalformedData, testsData(ts)));
  }
  const model::Project& project = *first->Project;
  const model::ProjectConfiguration* config = project.Configuration.get();

  // The generator gets its package names before the styler is built from it, so that values from
  // other packages can be qualified by the name in their clause rather than by their import path.
  ast::Generator generator(ast::NewScope(), targets.package);
  fillPackageNames(generator, workspaceOf(dataPath, project), ts);

  auto choice = testFileForProject(frontend_, dataPath, project, *first->File);
  if (choice.err != nullptr) return choice.err;
  auto styler = unittest::TestStylerForSymbol(frontend_, choice.value.source, generator,
                                              config != nullptr ? config->TestGeneration.UnitTestStyle
                                                                : model::UnitTestStyleBasic);
  if (styler.err != nullptr) return styler.err;

  // Dependencies are loaded into the generator's scope before the first AddTest, and for the first
  // test's symbol only.
  auto loaded = LoadDependencies(config, cachePath, generator.Scope, *first->Symbol);
  if (loaded.err != nullptr) return loaded.err;

  for (const auto& t : ts) {
    // A skipped test leaves no null entry behind: it never reaches the styler, so the returned
    // Tests can be shorter than the input. If all are skipped, the file holds only the text it
    // started from.
    if (t->Test != nullptr && t->Test->Result != nullptr && t->Test->Result->HasQuillmarkRelatedProblem()) {
      log::Debugf("Skipping test %d of %s: its result has an internal problem", t->Test->ID, t->Symbol->Name());
      continue;
    }
    if (auto err = styler.value->AddTest(*t)) return err;
  }
  auto result = styler.value->TestFile();
  if (result.err != nullptr) return result.err;
  return createUnitTestFile(dataPath, result.value, choice.value.path);
}

base::Result<model::UnitTestFile> Adapter::GenerateUnitTestSkeletons(const std::string&, const std::string& dataPath,
                                                                     const AnalyzeSymbols& constSymbols) {
  if (constSymbols.empty()) return model::UnitTestFile{};
  AnalyzeSymbols symbols = constSymbols;
  std::stable_sort(symbols.begin(), symbols.end(), model::AnalyzeSymbolByOrder{});

  const auto& first = symbols.front();
  if (first->Project == nullptr || first->File == nullptr) {
    return ErrorPtr(errors::NewInternalError(errors::ErrMalformedData));
  }
  // Each symbol is compared with the first, since one path and one package clause serve them all.
  // These errors are returned bare, without the data that GenerateUnitTest wraps round its own.
  for (const auto& s : symbols) {
    if (s->File == nullptr) return ErrorPtr(errors::NewInternalError(errors::ErrMalformedData));
    if (s->File->Path != first->File->Path) return errors::ErrCanOnlyGenerateUnitTestsForOneFile;
    if (s->File->Package != first->File->Package) return errors::ErrCanOnlyGenerateUnitTestsForOnePackage;
    if (s->File->Language != first->File->Language) return errors::ErrCanOnlyGenerateUnitTestsForOneLanguage;
  }

  const model::Project& project = *first->Project;
  const model::ProjectConfiguration* config = project.Configuration.get();
  model::UnitTestStyle style = config != nullptr ? config->TestGeneration.UnitTestStyle : model::UnitTestStyleBasic;

  auto choice = testFileForProject(frontend_, dataPath, project, *first->File);
  if (choice.err != nullptr) return choice.err;

  // Carries the growing file through the loop: every round starts a new styler on the text the
  // round before produced, so the skeletons pile up in one source.
  std::string source = choice.value.source;
  unittest::TestFileResult last;
  for (const auto& s : symbols) {
    // A new scope and generator per symbol keep what was set up for one function from reaching the
    // next.
    ast::Generator generator(ast::NewScope(),
                             model::ast::SymbolPackageName(s->Symbol != nullptr ? s->Symbol->Name() : ""));
    auto styler = unittest::TestStylerForSymbol(frontend_, source, generator, style);
    if (styler.err != nullptr) return styler.err;
    model::AnalyzeTest skeleton;
    // Only the AnalyzeSymbol part is assigned. The fields that AnalyzeTest adds stay at their
    // defaults, so the styler receives a test without recorded values.
    static_cast<model::AnalyzeSymbol&>(skeleton) = *s;
    if (auto err = styler.value->AddTest(skeleton)) return err;
    auto result = styler.value->TestFile();
    if (result.err != nullptr) return result.err;
    // The source is copied before result.value is moved from in the next statement; the other way
    // round, the next round could begin with an empty text.
    source = result.value.Source;
    last = std::move(result.value);
  }
  // last holds the final text, and its positions refer to that text. Positions of earlier rounds
  // belonged to shorter versions of the file and are not kept.
  return createUnitTestFile(dataPath, last, choice.value.path);
}

// A null node without an error tells the caller that there is no symbolic result; it is not a
// failure.
base::Result<model::ast::NodePtr> Adapter::HandleRuntimeProblemSymbolically(model::ast::Scope&,
                                                                            const RuntimeProblem&) {
  return model::ast::NodePtr{};
}

model::language::Language Adapter::Language() const { return model::language::LanguageGolang; }

base::Result<std::string> Adapter::PackageOfFile(const std::string& dataPath, const std::string& file) {
  return symbol::PackageOfFile(dataPath, file);
}

std::string Adapter::ReadableProblemMessage(const model::errors::Problem& problem) const {
  // Text wins when it is set; otherwise the message is derived from the problem itself.
  return problem.Text.empty() ? problem.Message() : problem.Text;
}

std::string Adapter::ReadableSymbolName(const std::string& name) const {
  // Only the last slash becomes a dot, so "example/p/Add" reads "example/p.Add", and a name
  // without a slash comes back unchanged.
  auto slash = name.rfind('/');
  if (slash == std::string::npos) return name;
  return name.substr(0, slash) + "." + name.substr(slash + 1);
}

FilesResult Adapter::Signatures(const std::string& cachePath, const std::string& dataPath,
                                const std::shared_ptr<model::AnalyzeProject>& project) {
  auto r = symbol::Signatures(frontend_, cachePath, dataPath, project);
  return FilesResult{std::move(r.files), std::move(r.problems), std::move(r.err)};
}

StandardLibraryResult Adapter::StandardLibrary(const std::string&, const std::string&) {
  // The two path arguments are ignored: the declarations come from a built-in table, and no file
  // is read.
  StandardLibraryResult r;
  // DefaultTypeAliases is a sorted map: "int", then "uint".
  for (const auto& [name, alias] : ast::DefaultTypeAliases()) r.symbols.AddDeclaration(name, alias);
  return r;
}

FilesResult Adapter::Symbols(const std::string& cachePath, const std::string& dataPath,
                             const std::shared_ptr<model::AnalyzeProject>& project, bool collectSymbols) {
  // The same run as SymbolsAndPackages, with the package part of its result left out.
  auto r = SymbolsAndPackages(cachePath, dataPath, project, collectSymbols);
  return FilesResult{std::move(r.files), std::move(r.problems), std::move(r.err)};
}

SymbolsAndPackagesResult Adapter::SymbolsAndPackages(const std::string& cachePath, const std::string& dataPath,
                                                     const std::shared_ptr<model::AnalyzeProject>& project,
                                                     bool collectSymbols) {
  return symbol::Symbols(frontend_, cachePath, dataPath, project, collectSymbols);
}

std::shared_ptr<Adapter> DefaultAdapter() {
  // Created on the first call and shared from then on; C++ makes this initialization happen once
  // even when threads race. All callers hold the same object, so a SetFrontendProgram call through
  // one pointer affects every holder.
  static const auto adapter = std::make_shared<Adapter>(ast::Frontend("quillmark-go"));
  return adapter;
}

void RegisterDefaultAdapter() { language::RegisterAdapter(DefaultAdapter()); }

}  // namespace quillmark::language::golang
