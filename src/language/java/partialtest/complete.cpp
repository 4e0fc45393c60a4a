// Completing a partial test: the program is written into a copy of the
// project next to the source file under test, compiled and run with the
// JDK, and its output (one JSON line, or the report of an uncaught
// exception) is read back into the test's result.
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "base/path.h"
#include "base/pretty.h"
#include "base/strconv.h"
#include "language/cache.h"
#include "language/fileutil.h"
#include "language/java/ast/names.h"
#include "language/java/execute/build_directory.h"
#include "language/java/execute/execute.h"
#include "language/java/partialtest/partialtest.h"
#include "log/log.h"
#include "mathutil/mathutil.h"
#include "model/analyze.h"
#include "model/ast/builders.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::java::partialtest {
namespace {

namespace mast = model::ast;
namespace errors = model::errors;
using nlohmann::json;

// Carries the JSON text of the value handed in, so for a nested result the error shows the part
// that did not fit rather than the whole output.
base::ErrorPtr malformed(const json& data) {
  return errors::NewInternalError(errors::ErrMalformedData, base::MakeData(data.dump()));
}

// The failure of a run that did not end by itself: a time-out becomes
// ErrTestGenerationTimedOut; the output goes with it.
base::ErrorPtr runFailure(const base::ErrorPtr& err, const std::optional<executil::ExecutionResult>& result) {
  // A run without a result leaves the output empty; the error is built all the same.
  const std::string output = result.has_value() ? result->StdOut : "";
  // The time-out is looked for inside err, which may wrap it; another error stays the cause as it
  // is.
  base::ErrorPtr cause = errors::ContainsError(err, executil::ErrExecTimeout) ? errors::ErrTestGenerationTimedOut : err;
  return errors::NewInternalError(cause, base::MakeData(output));
}

// Goes by the type name alone. A type that is no TypeNamed makes the cast yield null and counts as
// no string.
bool isJavaString(const mast::TypePtr& t) {
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(t);
  return named != nullptr && named->TypeName() == "java/lang/String";
}

// Reads one JSON object into a composite literal of the struct behind resolved, calling
// parseExpression for each field with the field's declared type. The data is taken by value
// because keys are added to it below. Interfaces are refused, since JSON data does not tell which
// class to build.
base::Result<mast::ExpressionPtr> parseObject(mast::Scope& scope, json data, const mast::TypePtr& resolved) {
  auto found = mast::ResolveGenericInstanceAndStruct(scope, resolved);
  if (found.err != nullptr) return found.err;
  if (found.structure == nullptr) return base::ErrorPtr(errors::NewInternalError(errors::ErrNotATypeStruct, resolved));
  if (found.structure->IsInterface()) {
    return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedType, resolved));
  }
  // A Java string arrives as a bare JSON value, while its struct keeps the text in a field: "ab"
  // becomes {"value": "ab"} and then passes through the field loop like any other object.
  if (isJavaString(found.structure) && !data.is_object()) data = json{{"value", std::move(data)}};
  if (!data.is_object()) return malformed(data);
  // Stands for the java/lang/Object part, so that a struct with a field of this name finds data
  // for it. Where the struct has no such field, the key is ignored, as the loop follows the fields
  // and not the data. The object check must come first: operator[] with a key throws on other JSON
  // kinds.
  data["@java/lang/Object"] = json::object();

  const auto fields = found.structure->Fields(scope);
  const bool bind = !fields.empty() && found.instance != nullptr;
  // Field types of a generic instance can name its type parameters, which the visit makes known to
  // the scope. From here to ScopeExit the function must not return, hence the breaks in the loop
  // below.
  if (bind) {
    if (auto err = found.instance->ScopeVisit(scope)) return err;
  }
  auto composite = std::make_shared<mast::LiteralComposite>();
  composite->Type = resolved;
  base::ErrorPtr err;
  // The values keep the order of the declared fields, whatever order the JSON has. A field without
  // data is an error and gets no default.
  for (const auto& field : fields) {
    auto member = data.find(field->Name);
    if (member == data.end()) {
      err = malformed(data);
      break;
    }
    auto value = parseExpression(scope, *member, field->Type);
    if (!value.ok()) {
      err = value.err;
      break;
    }
    auto fieldValue = std::make_shared<mast::ExpressionFieldValue>();
    fieldValue->Field = field->Name;
    fieldValue->Value = value.value;
    composite->Values.push_back(fieldValue);
  }
  // Runs after a failed field too, so that the instance's bindings do not stay behind in the
  // scope.
  if (bind) found.instance->ScopeExit(scope);
  if (err != nullptr) return err;
  return mast::ExpressionPtr(composite);
}

// A JSON number as the text of a literal of the primitive p. Integers are
// kept exactly for integral kinds (a long above 2^53 keeps its value); any
// other number takes the shortest text that reads back as the same double.
std::string numberText(const json& data, const mast::TypePrimitive& p) {
  // Both conditions count: 7.0 for an integral kind is no JSON integer, takes the path through
  // double below and comes out as "7".
  if (p.IsIntegral() && data.is_number_integer()) return data.dump();
  std::string text = base::FormatFloat(data.get<double>(), 'f', -1, 64);
  // Keeps a whole number recognisable as floating point: for kind Float both 3 and 3.0 give "3"
  // first and then "3.0".
  if (p.Kind == mast::TypePrimitiveKind::Float && mathutil::IsDigitString(text)) text += ".0";
  return text;
}

}  // namespace

// Turns JSON into a model value, steered by the type t and not by the shape of the data.
// References and aliases are resolved first so that the switch sees the underlying kind. Nested
// values come back here through parseObject and through the array and pointer cases; the first
// failure ends the whole parse.
base::Result<mast::ExpressionPtr> parseExpression(mast::Scope& scope, const json& data, const mast::TypePtr& t) {
  auto resolved = mast::ResolveReferencesAndAliases(scope, t);
  if (!resolved.ok()) return resolved.err;
  const mast::TypePtr& type = resolved.value;
  // Null is settled before the switch. Otherwise a null of pointer type would reach the pointer
  // case, recurse to the target type and come back as a reference to a zero value instead of the
  // pointer's own zero value.
  if (data.is_null()) {
    auto isInterface = mast::IsInterface(scope, type);
    if (!isInterface.ok()) return isInterface.err;
    if (isInterface.value) return mast::ExpressionPtr(mast::InSlot(mast::defaultNil));
    return mast::ZeroValue(scope, type);
  }
  switch (type->KindId()) {
    case mast::NodeKind::TypeEnum: {
      const auto& enumerators = std::dynamic_pointer_cast<mast::TypeEnum>(type)->Enumerators;
      // The string test stands first because get<std::string>() throws on any other JSON kind.
      if (!data.is_string() || !enumerators.has_value() || !enumerators->contains(data.get<std::string>())) {
        return malformed(data);
      }
      // An enum value is a composite of the enum type that holds a single literal, the
      // enumerator's name.
      auto composite = std::make_shared<mast::LiteralComposite>();
      composite->Type = type;
      composite->Values.push_back(mast::NewLiteral(data.get<std::string>(), mast::TypeString32WithUCS2));
      return mast::ExpressionPtr(composite);
    }
    // Elements keep their order, and an empty JSON array gives a composite without values.
    case mast::NodeKind::TypeArray: {
      if (!data.is_array()) return malformed(data);
      auto composite = std::make_shared<mast::LiteralComposite>();
      composite->Type = type;
      for (const auto& element : data) {
        auto value = parseExpression(scope, element, std::dynamic_pointer_cast<mast::TypeArray>(type)->Type);
        if (!value.ok()) return value.err;
        composite->Values.push_back(value.value);
      }
      return mast::ExpressionPtr(composite);
    }
    // JSON has no pointers, so the same data is read as the target type and the result is wrapped
    // in a reference.
    case mast::NodeKind::TypePointer: {
      auto value = parseExpression(scope, data, std::dynamic_pointer_cast<mast::TypePointer>(type)->Type);
      if (!value.ok()) return value.err;
      return mast::ExpressionPtr(mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, value.value));
    }
    // The JSON kind picks the literal's text and the primitive becomes its type. A string is taken
    // over as it is; arrays and objects are malformed here.
    case mast::NodeKind::TypePrimitive: {
      auto primitive = std::dynamic_pointer_cast<mast::TypePrimitive>(type);
      if (data.is_boolean())
        return mast::ExpressionPtr(mast::NewLiteral(data.get<bool>() ? "true" : "false", primitive));
      if (data.is_number()) return mast::ExpressionPtr(mast::NewLiteral(numberText(data, *primitive), primitive));
      if (data.is_string()) return mast::ExpressionPtr(mast::NewLiteral(data.get<std::string>(), primitive));
      return malformed(data);
    }
    case mast::NodeKind::TypeStruct:
    case mast::NodeKind::TypeGenericInstance:
      return parseObject(scope, data, type);
    default:
      return base::ErrorPtr(errors::NewInternalError(errors::ErrUnsupportedType, type));
  }
}

// Stores the printed JSON as the test's return argument. A function without return value is done
// before the output is looked at, and test.Result then stays as it was.
base::ErrorPtr parseAndCompleteTest(mast::Scope& scope, model::AnalyzeTest& at, const std::string& output) {
  const mast::FunctionPtr& function = at.Symbol->Function;
  if (function->Returns.size() > 1) return errors::NewInternalError(errors::ErrUnsupportedNode, function);
  if (function->Returns.empty()) return nullptr;
  model::ProjectTest& test = *at.Test;
  // A result that exists already is kept and filled further; a new one is linked back to its test.
  if (test.Result == nullptr) {
    test.Result = std::make_shared<model::ProjectTestResult>();
    test.Result->Test = at.Test;
  }
  std::string text = output;
  // Drops the newline that println adds. What is left must be a single JSON value: text printed
  // before or after it makes the parse throw.
  if (text.ends_with("\n")) text.pop_back();
  json data;
  try {
    data = json::parse(text);
  } catch (const json::exception& e) {
    return base::NewError(e.what());
  }
  auto value = parseExpression(scope, data, function->Returns[0]->Type);
  if (!value.ok()) return value.err;
  // Assigned, not appended, so completing the same test again replaces the old value. Verify comes
  // next and therefore sees the test with its result; types are removed only after it has passed.
  test.Result->Data.ReturnArguments = {value.value};
  if (auto err = test.Verify(scope, at.Symbol)) return err;
  if (auto err = test.Data.RemoveRedundantTypes(scope, *at.Symbol)) return err;
  return test.Result->Data.RemoveRedundantTypes(scope, *at.Symbol);
}

// Turns the report of an uncaught exception into the single problem of the test's result. The rows
// are tried in table order and the first hit wins, so the row for "ArithmeticException: / by zero"
// has to stand before the one for "ArithmeticException". A hit returns nullptr, since an exception
// is a valid outcome of the function under test.
base::ErrorPtr parseException(model::AnalyzeTest& at, const std::string& output) {
  static const std::string report = "Exception in thread \"main\" java.lang.";
  for (const JavaExceptionAndMessage& row : JavaExceptionMessages()) {
    const std::string wanted = report + row.Exception;
    // Only the whole class name counts: "java.lang.Exception" is no hit in
    // "java.lang.ExceptionInInitializerError".
    const bool nameEndsRow = row.Exception.find_first_of(":\n") == std::string::npos;
    // The search goes on behind a rejected place, as the program may print similar text before the
    // real report. A row that contains ":" or a newline already reaches past the class name and
    // needs no check of what follows.
    bool hit = false;
    for (size_t pos = output.find(wanted); pos != std::string::npos && !hit; pos = output.find(wanted, pos + 1)) {
      const size_t end = pos + wanted.size();
      hit = !nameEndsRow || end == output.size() || output[end] == ':' || output[end] == '\n' || output[end] == '\r';
    }
    if (!hit) continue;
    if (at.Test == nullptr) at.Test = std::make_shared<model::ProjectTest>();
    if (at.Test->Result == nullptr) {
      at.Test->Result = std::make_shared<model::ProjectTestResult>();
      at.Test->Result->Test = at.Test;
    }
    auto problem = std::make_shared<model::AnalyzeProblem>();
    problem->Text = row.Message;
    problem->Severity = errors::ProblemSeverityCritical;
    // Replaces earlier problems, so the result names just this exception.
    at.Test->Result->Problems = {problem};
    return nullptr;
  }
  // Also reached for exceptions outside java.lang, such as java.util.NoSuchElementException, and
  // for a nonzero exit without any report.
  return errors::NewInternalError(errors::ErrInternalPartialTestExecutionFailure, base::MakeData(output));
}

namespace {

// The steps inside the build directory; the caller removes it.
base::ErrorPtr buildAndRun(const std::shared_ptr<mast::Scope>& scope, const std::shared_ptr<model::AnalyzeTest>& at,
                           const std::vector<std::string>& dependencyClassPaths, const std::string& dataPath,
                           const std::string& buildDirectory, const std::string& code) {
  // A missing source directory is told apart by the end of the message and becomes a problem of
  // its own; other copy errors go back unchanged.
  if (auto err = execute::CopyProjectDirectory(dataPath, buildDirectory)) {
    if (!err->Message().ends_with("no such file or directory")) return err;
    return model::NewAnalyzeProblem(errors::ErrRepositoryCannotBeFound, errors::ProblemSeverityInternal, std::nullopt);
  }
  if (at->File == nullptr) return errors::NewInternalError(errors::ErrMalformedData, at->Test);
  const model::ProjectFile& file = *at->File;
  const model::ProjectConfiguration* config = at->Project != nullptr && at->Project->Configuration != nullptr
                                                  ? at->Project->Configuration.get()
                                                  : nullptr;

  std::string root = buildDirectory + "/";
  // With build directory /b, offset "app" and file path "src/p/A.java", the root is /b/app/, the
  // source /b/app/src/p/A.java and the program lies beside it in /b/app/src/p/.
  if (config != nullptr && !config->PathOffset.empty()) {
    root = fileutil::JoinPath(root, config->PathOffset) + "/";
  }
  const std::string sourceFile = root + file.Path;
  const std::string directory = fileutil::DirPath(file.Path);
  const std::string programFile = root + (directory == "." ? "" : directory + "/") + std::string(PartialTestClassName) +
                                  ".java";
  // Only files of the copy are compiled and run.
  for (const std::string& path : {sourceFile, programFile}) {
    // Both paths must pass before the unlink and the write below touch the disk.
    if (!base::IsInside(buildDirectory, path)) {
      return errors::NewInternalError(errors::ErrMalformedData, base::MakeData(path));
    }
  }
  ::unlink(programFile.c_str());
  // The unlink before this line removes a file or link of the same name that came with the copy,
  // so the program goes into a new file. Its result is ignored, because usually there is nothing
  // to remove.
  if (auto err = fileutil::WriteFile(programFile, code, 0600)) {
    return errors::NewInternalError(err, base::MakeData(programFile));
  }
  // The program contains the test's input values, so it is logged only while sensitive information
  // may be shown; the output further down is treated the same way.
  if (!log::HideSensitiveInformation) {
    log::Debugf("Partial test driver file %q with data: %s", programFile, code);
  }

  const auto& tools = execute::FindJavaTools();
  if (!tools.ok()) return tools.err;
  const executil::SandboxProfile profile = executil::NewSandboxProfile(fileutil::DirPath(programFile), {},
                                                                       buildDirectory);
  // Java takes the first match on the class path, so the order decides between duplicates: the
  // project, then the archives listed here, then the dependencies appended below. The compiler and
  // the run share the joined path.
  std::vector<std::string> classPath = {
      execute::ResolvePackageSourceWithOffset(root, file.Package, file.Path),
      execute::LookUpJAR("gson-2.8.6.jar", "gson.jar"),
      execute::ByteBuddyJARFilePath(),
      execute::MockitoJARFilePath(),
      execute::ObjenesisJARFilePath(),
  };
  // Our own archive is left off where it is not installed.
  struct stat info {};
  if (const std::string quillmark = execute::QuillmarkJARFilePath(); ::stat(quillmark.c_str(), &info) == 0) {
    classPath.push_back(quillmark);
  }
  classPath.insert(classPath.end(), dependencyClassPaths.begin(), dependencyClassPaths.end());
  const std::string joined = execute::JoinClassPath(classPath);

  const std::string charset = config != nullptr ? config->Code.SourceCharset() : "UTF-8";
  // Without -d, javac puts each class file next to its source, so the compiled program stays
  // inside the build directory.
  auto compiled = execute::RunJavaTool(
      {tools.value.Javac, "-cp", joined, "-encoding", charset, programFile, sourceFile}, profile,
      executil::Duration(0));
  if (compiled.err != nullptr) return runFailure(compiled.err, compiled.value);
  if (!compiled.value.has_value()) return errors::NewInternalError(errors::ErrInternalPartialTestExecutionFailure);
  // A compile error shows in the exit status and not in err; the compiler's output becomes the
  // error's data.
  if (compiled.value->ExitStatus != 0) {
    return errors::NewInternalError(errors::ErrInternalPartialTestExecutionFailure,
                                    base::MakeData(compiled.value->StdOut));
  }

  // The launcher wants the full class name: package "com/example" gives com.example.PartialTest.
  // It has to agree with the package that writeProgram sets.
  const std::string className = file.Package.empty() ? std::string(PartialTestClassName)
                                                     : ast::ConvertPackagePathToJavaPackagePath(file.Package + "/" +
                                                                                                PartialTestClassName);
  std::vector<std::string> command = {tools.value.Java};
  // begin and end come from two separate calls, which relies on JavaReflectionOpenFlags returning
  // a reference to one and the same list.
  command.insert(command.end(), ast::JavaReflectionOpenFlags().begin(), ast::JavaReflectionOpenFlags().end());
  // Options must precede the class name, because java hands everything after it to main. The
  // temporary directory lies in the build directory and so disappears with it.
  for (std::string argument : {std::string("-Dfile.encoding=UTF-8"), "-Djava.io.tmpdir=" + buildDirectory + "/",
                               std::string("-cp"), joined, className}) {
    command.push_back(std::move(argument));
  }
  // The function under test may run forever, so this call is bounded; the time-out comes back
  // through runFailure.
  auto ran = execute::RunJavaTool(std::move(command), profile, PartialTestRunTimeout);
  if (ran.err != nullptr) return runFailure(ran.err, ran.value);
  if (!ran.value.has_value()) return errors::NewInternalError(errors::ErrInternalPartialTestExecutionFailure);
  if (!log::HideSensitiveInformation) log::Debugf("Partial test output: %s", ran.value->StdOut);
  // The exit status decides how the output is read: java ends with a nonzero status after an
  // uncaught exception in main, otherwise the output is the result.
  if (ran.value->ExitStatus != 0) return parseException(*at, ran.value->StdOut);
  return parseAndCompleteTest(*scope, *at, ran.value->StdOut);
}

}  // namespace

// Owns the build directory from creation to removal. The steps between are a function of their
// own, so that each early return there still passes the removal here.
base::ErrorPtr executePartialTest(const std::shared_ptr<mast::Scope>& scope,
                                  const std::shared_ptr<model::AnalyzeTest>& at,
                                  const std::vector<std::string>& dependencyClassPaths, const std::string&,
                                  const std::string& dataPath, const std::string& buildPath, const std::string& code) {
  auto directory = execute::CreateBuildDirectory(buildPath, "quillmark-partial-test-java-build");
  if (!directory.ok()) return directory.err;
  base::ErrorPtr err = buildAndRun(scope, at, dependencyClassPaths, dataPath, directory.value, code);
  if (auto removal = execute::RemoveBuildDirectory(directory.value)) {
    // A failed removal is reported even after a good run; if both fail, neither error hides the
    // other.
    err = err == nullptr ? removal : errors::NewCompoundError(removal, nullptr, err);
  }
  return err;
}

// Entry point: loads the dependencies into a new scope, generates the program, runs it and finally
// undoes the preparation of the test. Without a data path or a test there is nothing to do, which
// counts as success.
base::ErrorPtr CompletePartialTest(const std::string& cachePath, const std::string& dataPath,
                                   const std::string& buildPath, const std::shared_ptr<model::AnalyzeTest>& at) {
  if (dataPath.empty() || at == nullptr) return nullptr;
  if (at->Symbol == nullptr || at->Symbol->Function == nullptr || at->Test == nullptr) {
    return errors::NewInternalError(errors::ErrMalformedData, at->Test);
  }
  auto scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  const model::ProjectConfiguration* config = at->Project != nullptr && at->Project->Configuration != nullptr
                                                  ? at->Project->Configuration.get()
                                                  : nullptr;
  // Must come before the generation, which resolves types in this scope; the returned list also
  // yields the class path below.
  auto dependencies = LoadDependencies(config, cachePath, *scope, *at->Symbol);
  if (!dependencies.ok()) return dependencies.err;

  PartialTestProgram program = generatePartialTest(cachePath, scope, at);
  // Kept and not returned at once, because the generation can fail after the scope was prepared
  // and scopeExit is still due.
  base::ErrorPtr err = program.err;
  if (err == nullptr) {
    auto classPaths = execute::ClassPathsFromDependencies(cachePath, dependencies.value);
    err = classPaths.ok()
              ? executePartialTest(scope, at, classPaths.value, cachePath, dataPath, buildPath, program.code)
              : classPaths.err;
  }
  // Empty if the preparation itself did not succeed. It runs after the execution, since reading
  // the output back still needs the prepared scope.
  if (program.scopeExit) {
    if (auto exitErr = program.scopeExit()) {
      err = err == nullptr ? exitErr : errors::NewCompoundError(exitErr, nullptr, err);
    }
  }
  return err;
}

}  // namespace quillmark::language::java::partialtest
