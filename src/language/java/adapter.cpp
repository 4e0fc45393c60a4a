/*
 * Connects the language-neutral adapter interface to the Java code that loads symbols, writes,
 * merges and runs tests, and words problems for the user. Most methods delegate to the symbol,
 * unittest and partialtest modules and repackage what comes back; operations without a Java
 * implementation return an error naming themselves. Two parts hold logic of their own. Runtime
 * problems met in symbolic execution are turned into throw statements that build the matching Java
 * exception, and problem texts or thrown objects are turned back into readable lines. The adapter
 * methods here keep no state between calls, and one shared instance is what gets registered.
 */
#include "language/java/adapter.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "language/java/ast/names.h"
#include "language/java/partialtest/partialtest.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/types/overload.h"
#include "language/java/testrun.h"
#include "language/java/unittest/junit.h"
#include "language/java/unittest/merge.h"
#include "language/java/unittest/mockito.h"
#include "language/testfile.h"
#include "language/transpiler.h"
#include "log/log.h"
#include "model/ast/builders.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/project/settings.h"

namespace quillmark::language::java {

namespace errs = quillmark::model::errors;
namespace mast = quillmark::model::ast;

namespace {

// The operation name travels as the error's data, so a caller can tell which request was refused.
ErrorPtr notProvided(const char* operation) {
  return errs::NewInternalError(errs::ErrNotImplemented, base::MakeData(std::string(operation)));
}

// The composite behind a value of the form &T{...}.
std::shared_ptr<mast::LiteralComposite> referencedComposite(const mast::ExpressionPtr& value) {
  // Both casts yield null on a mismatch, and a null value passes through the first one as null, so
  // callers need only one check.
  auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(value);
  if (unary == nullptr || unary->Operator != mast::ExpressionUnaryOperatorKind::Reference) return nullptr;
  return std::dynamic_pointer_cast<mast::LiteralComposite>(unary->X);
}

// The text of a string object, whose characters are its field "value"; none
// for null or anything else.
std::optional<std::string> stringText(const mast::ExpressionPtr& value) {
  auto composite = referencedComposite(value);
  if (composite == nullptr) return std::nullopt;
  for (const auto& entry : composite->Values) {
    auto field = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(entry);
    // A "value" entry that isn't a plain literal doesn't end the search; the loop goes on and the
    // result is none if no literal follows.
    if (field == nullptr || field->Field != "value") continue;
    if (auto literal = std::dynamic_pointer_cast<mast::Literal>(field->Value)) return literal->Value;
  }
  return std::nullopt;
}

// The message an exception object carries: the field "detailMessage" of its
// innermost inherited part, which the "@"-named entries hold.
std::optional<std::string> detailMessage(const mast::LiteralComposite& exception) {
  // Depth-first search through the nested parent objects. With an exception whose "@" entry holds
  // a parent that in turn has detailMessage = &String{value: "boom"}, the outer call finds no
  // direct field, recurses into the parent and returns "boom". A null message ends the search at
  // its own level with none, and the levels above then try their remaining entries.
  for (const auto& entry : exception.Values) {
    auto field = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(entry);
    if (field == nullptr) continue;
    if (field->Field == "detailMessage") return stringText(field->Value);
    if (field->Field.starts_with("@")) {
      if (auto inherited = referencedComposite(field->Value)) {
        if (auto message = detailMessage(*inherited)) return message;
      }
    }
  }
  return std::nullopt;
}

// A model arithmetic overflow of +, - or *: Java wraps around there and
// throws nothing, so the exceptions of the exact-arithmetic methods that the
// table lists for these texts do not apply.
bool wrapsAround(const std::string& message) {
  return message == errs::RuntimeExceptionOverflowAddition || message == errs::RuntimeExceptionOverflowSubtraction ||
         message == errs::RuntimeExceptionOverflowMultiplication;
}

}  // namespace

CompletePartialTestResult Adapter::CompletePartialTest(const std::string& cachePath, const std::string& dataPath,
                                                       const std::string& buildPath,
                                                       const std::shared_ptr<model::AnalyzeTest>& ts) {
  // The test is completed in place: success hands back the caller's own pointer rather than a
  // copy, while failure returns null with the error.
  if (ErrorPtr err = partialtest::CompletePartialTest(cachePath, dataPath, buildPath, ts)) return {nullptr, {}, err};
  return {ts, {}, nullptr};
}

ExecuteUnitTestResult Adapter::ExecuteUnitTest(const std::string& cachePath, const std::string& dataPath,
                                               const std::string& buildPath, const AnalyzeTests& ts) {
  // The backend is passed by reference, so this local must hold it until the run has finished.
  auto backend = NewJaCoCoBackend();
  // The namespace qualifier is required. Unqualified, the name would resolve to this member
  // function, which takes neither an adapter nor a backend.
  return java::ExecuteUnitTest(*this, *backend, cachePath, dataPath, buildPath, ts);
}

base::Result<std::string> Adapter::Format(const std::string&) { return notProvided("Java.Format"); }

// Writes one test file for all given tests. Failures that concern the whole file, such as
// unresolvable targets, rendering or the path, return an error; a single test that can't be
// written is merely listed in LeftOut. No tests at all gives an empty file and no error.
base::Result<model::UnitTestFile> Adapter::GenerateUnitTest(const std::string& cachePath, const std::string& dataPath,
                                                            const AnalyzeTests& constTests) {
  if (constTests.empty()) return model::UnitTestFile{};
  AnalyzeTests ts = constTests;
  // Sorting needs a copy because the input is const. The stable sort keeps tests that compare
  // equal in the order given, so the same input yields the same order of tests in the file.
  std::stable_sort(ts.begin(), ts.end(), model::AnalyzeTestByOrder{});
  UnitTestTargets targets = CheckUnitTestTargets(ts);
  if (targets.err != nullptr) return targets.err;
  auto generator = unittest::NewTestGeneratorJUnit(cachePath, targets.package, targets.path,
                                                   std::make_shared<unittest::MockGeneratorMockito>());
  if (ErrorPtr err = generator->AddTests(ts)) return err;
  // A test that could not be written costs itself alone; the user learns
  // which one and why.
  model::UnitTestFile file;
  // LeftOut is read only after AddTests, which is the step that tries to write each test.
  for (const auto& left : generator->LeftOut()) {
    log::Infof("%s: %s: test %d left out: %s", left.File, ReadableSymbolName(left.Symbol), left.ID,
               left.err->Message());
    file.LeftOut.push_back(left.ID);
  }
  auto text = generator->Format();
  if (!text.ok()) return text.err;
  if (ts.front() == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrMalformedData));
  // The path is derived from the first test after sorting, together with the target path shared by
  // the whole set.
  auto path = unittest::TestFilePath(targets.path, dataPath, *ts.front());
  if (!path.ok()) return path.err;
  file.Path = path.value;
  file.Data = std::move(text.value);
  return file;
}

// Predicts where the generated test for a source file would be, without generating anything. Files
// that aren't Java, and files that already carry the generated-test suffix, have none; otherwise
// Foo.java could lead to a test of its own test.
std::optional<std::string> Adapter::GeneratedTestFile(const model::Project& project,
                                                      const model::ProjectFile& file) const {
  if (!file.Path.ends_with(".java") || file.Path.ends_with("QuillmarkTest.java")) return std::nullopt;
  // A throwaway test carrying just copies of the project and file, to satisfy the path computation
  // that GenerateUnitTest also uses. An error there is reported as "no test file", since this
  // method has no way to return one.
  model::AnalyzeTest test;
  test.Project = std::make_shared<model::Project>(project);
  test.File = std::make_shared<model::ProjectFile>(file);
  auto path = unittest::TestFilePath(file.Path, "", test);
  if (!path.ok()) return std::nullopt;
  return path.value;
}

base::Result<MergeResult> Adapter::MergeUnitTestFile(const MergeRequest& request) {
  std::vector<unittest::ClassMergeOwner> owners;
  for (const MergeOwner& owner : request.owners) {
    // Existing test methods are matched to their owner by the name prefix derived from its symbol.
    // An owner without a symbol has no prefix and is skipped.
    if (owner.symbol != nullptr) owners.push_back({unittest::TestMethodPrefix(*owner.symbol), owner.action});
  }
  return unittest::MergeTestClass(request.existing, request.rendered, owners, request.keepUnowned);
}

base::Result<model::UnitTestFile> Adapter::GenerateUnitTestSkeletons(const std::string&, const std::string&,
                                                                     const AnalyzeSymbols&) {
  return notProvided("Java.GenerateUnitTestSkeletons");
}

namespace {

// A primitive string value as a java.lang.String object.
base::Result<mast::ExpressionPtr> stringObject(model::ast::Scope& scope, mast::ExpressionPtr text) {
  // This variable serves only to describe the parameter type, from which MangledName forms the
  // constructor's name. Its type must equal that of the text passed as argument, or the call would
  // name a different overload.
  auto value = std::make_shared<mast::Variable>();
  value->Name = "value";
  value->Type = mast::TypeString32WithUCS2;
  auto constructor = symbol::MangledName(scope, "java/lang/String//String", {value});
  if (!constructor.ok()) return constructor.err;
  auto call = std::make_shared<mast::Call>();
  call->Function = mast::NewIdentifier(constructor.value);
  call->Arguments.push_back(std::move(text));
  return mast::ExpressionPtr(call);
}

// The decimal text of an int value of the path, as "" + value gives it.
mast::ExpressionPtr decimalText(const mast::ExpressionPtr& value) {
  auto convert = std::make_shared<mast::ExpressionConvert>();
  // The conversion node refers to the given expression instead of copying it, so a symbolic value
  // stays symbolic in the message.
  convert->X = value;
  convert->Type = mast::TypeString32WithUCS2;
  return convert;
}

mast::ExpressionPtr join(mast::ExpressionPtr x, mast::ExpressionPtr y) {
  return mast::NewBinary(mast::ExpressionBinaryOperatorKind::Add, std::move(x), std::move(y));
}

mast::ExpressionPtr text(const std::string& literal) { return mast::NewLiteral(literal, mast::TypeString32WithUCS2); }

}  // namespace

// Builds `throw Constructor(argument)` for a runtime problem. The parameters determine the mangled
// constructor name and the arguments fill the call, so both lists must grow together and in the
// same order. A kind of problem not handled here gives a null node without an error, which callers
// must tell apart from a failure.
base::Result<model::ast::NodePtr> Adapter::HandleRuntimeProblemSymbolically(model::ast::Scope& scope,
                                                                            const RuntimeProblem& problem) {
  // The exceptions the JVM raises, with the messages it gives them: a null
  // dereference's NullPointerException (whose message the runtime composes),
  // ArithmeticException("/ by zero") for an integer division by zero,
  // ArrayIndexOutOfBoundsException("Index i out of bounds for length n") and
  // NegativeArraySizeException("n").
  std::string constructor;
  mast::NodeList<mast::Variable> parameters;
  mast::Expressions arguments;
  // The one parameter of the constructors that take a message.
  auto message = std::make_shared<mast::Variable>();
  message->Name = "message";
  // The parameter type is a pointer to the class java/lang/String, unlike the primitive string
  // type of the message text. That is why the text is wrapped by stringObject before it becomes an
  // argument.
  auto string = std::make_shared<mast::TypePointer>();
  auto stringClass = std::make_shared<mast::TypeReference>();
  stringClass->Name = "java/lang/String";
  string->Type = stringClass;
  message->Type = string;
  mast::ExpressionPtr messageText;
  if (dynamic_cast<const RuntimeProblemNilDereference*>(&problem) != nullptr) {
    constructor = "java/lang/NullPointerException//NullPointerException";
    // A null dereference selects the constructor with a single boolean parameter and passes true.
    // As messageText stays null, the message block below is skipped and the call keeps exactly one
    // argument.
    auto raised = std::make_shared<mast::Variable>();
    raised->Name = "raisedByRuntime";
    raised->Type = mast::TypeBoolean;
    parameters.push_back(raised);
    arguments.push_back(mast::NewLiteral("true", mast::TypeBoolean));
  } else if (dynamic_cast<const RuntimeProblemDivisionByZero*>(&problem) != nullptr) {
    constructor = "java/lang/ArithmeticException//ArithmeticException";
    messageText = text("/ by zero");
  } else if (const auto* index = dynamic_cast<const RuntimeProblemIndexOutOfRange*>(&problem)) {
    if (index->Index == nullptr || index->Length == nullptr) {
      return ErrorPtr(errs::NewInternalError(errs::ErrMissingExpression));
    }
    constructor = "java/lang/ArrayIndexOutOfBoundsException//ArrayIndexOutOfBoundsException";
    // Nested to the left, so the parts concatenate in reading order: index 5 and length 3 give
    // "Index 5 out of bounds for length 3".
    messageText = join(join(join(text("Index "), decimalText(index->Index)), text(" out of bounds for length ")),
                       decimalText(index->Length));
  } else if (const auto* negative = dynamic_cast<const RuntimeProblemNegativeLength*>(&problem)) {
    if (negative->Length == nullptr) return ErrorPtr(errs::NewInternalError(errs::ErrMissingExpression));
    constructor = "java/lang/NegativeArraySizeException//NegativeArraySizeException";
    messageText = decimalText(negative->Length);
  } else {
    return model::ast::NodePtr{};
  }
  // Shared by the three exceptions that carry a message.
  if (messageText != nullptr) {
    parameters.push_back(message);
    auto made = stringObject(scope, messageText);
    if (!made.ok()) return made.err;
    arguments.push_back(made.value);
  }
  auto name = symbol::MangledName(scope, constructor, parameters);
  if (!name.ok()) return name.err;
  auto call = std::make_shared<mast::Call>();
  call->Function = mast::NewIdentifier(name.value);
  call->Arguments = std::move(arguments);
  auto thrown = std::make_shared<mast::Throw>();
  thrown->Expression = call;
  return model::ast::NodePtr(thrown);
}

model::language::Language Adapter::Language() const { return model::language::LanguageJava; }

base::Result<std::string> Adapter::PackageOfFile(const std::string& dataPath, const std::string& file) {
  return symbol::PackageOfFile(dataPath, file);
}

// Tries the most specific wording first and falls back to the raw text. The overflow check must
// come before the table, because the table has rows for the same texts and would report an
// exception Java doesn't throw there.
std::string Adapter::ReadableProblemMessage(const model::errors::Problem& problem) const {
  if (problem.Text.empty()) return problem.Message();
  if (wrapsAround(problem.Text)) return problem.Text;
  for (const auto& row : partialtest::JavaExceptionMessages()) {
    if (row.Message == problem.Text) return "uncaught " + row.Exception;
  }
  // A thrown object reads as the runtime reports it: the class's binary
  // name and the message it was created with.
  auto thrown = ExceptionFromProblem(problem);
  // All three must hold before the object can be described. A message is appended only when one is
  // found: "uncaught java.lang.IllegalStateException: boom" with it, and no colon without it.
  if (thrown.err == nullptr && thrown.literal != nullptr && thrown.type != nullptr) {
    std::string text = "uncaught " + ast::ConvertTypeNameToJVMTypeName(thrown.type->TypeName());
    if (auto message = detailMessage(*thrown.literal)) text += ": " + *message;
    return text;
  }
  return problem.Text;
}

// Strips a trailing marker before converting the path to Java form: either a lone "!" at the end
// or a "!" followed by exactly 32 characters. For "a/B//f!" plus 32 characters the size is 39, the
// "!" sits at index 6, and "a/B//f" remains. The size test also keeps the unsigned subtraction
// from wrapping on short names.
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
  // The error_code overload reports failures without throwing. A path that exists but isn't a
  // directory leaves ec clear, hence the separate reason.
  if (!std::filesystem::is_directory(dataPath, ec)) {
    ErrorPtr existence = ec ? base::NewError(ec.message()) : base::NewError("not a directory");
    return {{}, {}, errs::NewCompoundError(errs::ErrNoSuchFileOrDirectory, base::MakeData(dataPath), existence)};
  }
  auto project = std::make_shared<model::AnalyzeProject>();
  project->Project = std::make_shared<model::Project>();
  project->Project->Configuration = std::make_shared<model::ProjectConfiguration>();
  // The project loaded here is the standard library itself, so its configuration asks for none to
  // be loaded alongside.
  project->Project->Configuration->Code.DoNotLoadStandardLibrary = true;
  auto offset = model::project::OffsetPathForURL("", dataPath);
  if (!offset.ok()) return {{}, {}, offset.err};
  if (!offset.value.empty()) project->Project->Configuration->PathOffset = offset.value;
  // Symbols aren't collected, and of the result just the packages, problems and error are passed
  // on; the files are dropped.
  auto r = SymbolsAndPackages(cachePath, dataPath, project, false);
  return {std::move(r.packages), std::move(r.problems), std::move(r.err)};
}

FilesResult Adapter::Symbols(const std::string& cachePath, const std::string& dataPath,
                             const std::shared_ptr<model::AnalyzeProject>& project, bool collectSymbols) {
  // The counterpart of StandardLibrary's selection: the same load, but keeping the files and
  // dropping the packages.
  auto r = SymbolsAndPackages(cachePath, dataPath, project, collectSymbols);
  return FilesResult{std::move(r.files), std::move(r.problems), std::move(r.err)};
}

SymbolsAndPackagesResult Adapter::SymbolsAndPackages(const std::string& cachePath, const std::string& dataPath,
                                                     const std::shared_ptr<model::AnalyzeProject>& project,
                                                     bool collectSymbols) {
  return symbol::Symbols(cachePath, dataPath, project, collectSymbols);
}

std::shared_ptr<Adapter> DefaultAdapter() {
  // Created on first use; C++ guarantees that this initialization runs once even with concurrent
  // callers, so everyone shares the same adapter.
  static const auto adapter = std::make_shared<Adapter>();
  return adapter;
}

void RegisterDefaultAdapter() { language::RegisterAdapter(DefaultAdapter()); }

}  // namespace quillmark::language::java
