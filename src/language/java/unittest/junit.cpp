// The JUnit test class builder: names and paths of test files, the class
// skeleton and the layout of one test method.
#include "language/java/unittest/junit.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/path.h"
#include "base/strconv.h"
#include "language/cache.h"
#include "language/java/ast/names.h"
#include "language/testfile.h"
#include "language/transpiler.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"
#include "model/ast/predicates.h"
#include "model/ast/resolve.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::java::unittest {

namespace mast = model::ast;
namespace errs = model::errors;
using ast::Generator;
using base::ErrorPtr;

const std::map<std::string_view, std::string_view>& RuntimeExceptionsToJavaExceptions() {
  static const std::map<std::string_view, std::string_view> table = {
      {errs::RuntimeExceptionAssertionViolation, "AssertionError"},
      {errs::RuntimeExceptionAssumptionViolation, "AssertionError"},
      {errs::RuntimeExceptionDivideByZero, "ArithmeticException"},
      {errs::RuntimeExceptionIndexOutOfRange, "ArrayIndexOutOfBoundsException"},
      {errs::RuntimeExceptionLengthOutOfRange, "NegativeArraySizeException"},
      {errs::RuntimeExceptionNilDereference, "NullPointerException"},
  };
  return table;
}

bool NonJavaMappable(std::string_view message) {
  static const std::set<std::string_view> set = {
      errs::RuntimeExceptionOverflowAddition, errs::RuntimeExceptionOverflowDivision,
      errs::RuntimeExceptionOverflowMultiplication, errs::RuntimeExceptionOverflowNegation,
      errs::RuntimeExceptionOverflowSubtraction};
  return set.count(message) != 0;
}

namespace {

// String.valueOf(e): a builder's text, "null" for none.
ast::ExpressionPtr textOf(const ast::ExpressionPtr& e) {
  return Generator::MethodCall(Generator::Identifier("java.lang.String"), Generator::SimpleName("valueOf"), {}, {e});
}

// The class name of a model object's type ("" when it has none).
std::string compositeClassName(const mast::LiteralComposite& c) {
  if (auto reference = std::dynamic_pointer_cast<mast::TypeReference>(c.Type)) return reference->Name;
  if (auto instance = std::dynamic_pointer_cast<mast::TypeGenericInstance>(c.Type)) {
    auto generic = std::dynamic_pointer_cast<mast::TypeNamed>(mast::ResolvePointer(instance->Type));
    return generic != nullptr ? generic->TypeName() : std::string();
  }
  if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(c.Type)) return named->TypeName();
  return {};
}

// The object a value holds: the composite itself or the one a reference
// points to; null for any other value.
std::shared_ptr<mast::LiteralComposite> heldObject(const mast::ExpressionPtr& value) {
  mast::ExpressionPtr held = value;
  if (auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(held);
      unary != nullptr && unary->Operator == mast::ExpressionUnaryOperatorKind::Reference) {
    held = unary->X;
  }
  return std::dynamic_pointer_cast<mast::LiteralComposite>(held);
}

// JDK classes whose objects tests compare with equals, never by reflection:
// the reflection of their private fields is closed on current JDKs, a bit
// set's words differ with the way it grew, two byte buffers are equal when
// the bytes they have left are, a big integer caches values it computed,
// hash maps' and sets' tables differ with the capacity they were made with,
// an array list's fields are not the model's, and two key specs are equal
// when their bytes and algorithm names are.
bool comparedByEquals(const std::string& name) {
  static const std::set<std::string> classes = {
      "java/util/BitSet",  "java/nio/ByteBuffer", "java/math/BigInteger",           "java/util/HashMap",
      "java/util/HashSet", "java/util/ArrayList", "javax/crypto/spec/SecretKeySpec"};
  return classes.count(name) != 0;
}

// A field of the expected object, reached from it through the named fields.
struct FieldAtPath {
  std::vector<std::string> Path;
  // A string builder, bit set, byte buffer, big integer or message digest:
  // its JDK fields differ with its history or are closed to reflection.
  bool ComparedByValue = false;
  // A string builder or message digest, compared by its text.
  bool ComparedByText = false;
  // A MAC, compared by its algorithm name.
  bool ComparedByAlgorithm = false;
  // An object of a class of the program (compared by reflection).
  bool Object = false;
};

// Every field of the object value reaches through fields (an inherited part
// is part of the same object; the enclosing instance is not compared). The
// runtime's own classes are not walked: their model fields are not the JDK's.
void fieldsAtPaths(const mast::ExpressionPtr& value, std::vector<std::string>& path, std::vector<FieldAtPath>& out,
                   std::set<const mast::Node*>& seen) {
  auto composite = heldObject(value);
  if (composite == nullptr || !seen.insert(composite.get()).second) return;
  const std::string className = compositeClassName(*composite);
  for (const char* prefix : {"java/", "javax/", "jdk/", "sun/", "com/sun/"}) {
    if (className.starts_with(prefix)) return;
  }
  for (const auto& entry : composite->Values) {
    auto field = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(entry);
    if (field == nullptr || field->Field == ast::OuterIdentifier) continue;
    if (mast::IsInheritedFieldName(field->Field)) {
      fieldsAtPaths(field->Value, path, out, seen);
      continue;
    }
    path.push_back(mast::FunctionName(field->Field));
    FieldAtPath found;
    found.Path = path;
    if (auto object = heldObject(field->Value)) {
      const std::string name = compositeClassName(*object);
      found.ComparedByText = name == "java/lang/StringBuilder" || name == "java/security/MessageDigest";
      found.ComparedByAlgorithm = name == "javax/crypto/Mac";
      found.ComparedByValue = found.ComparedByText || found.ComparedByAlgorithm || comparedByEquals(name);
      const auto& boxed = ast::JavaBoxedTypeToPrimitiveType();
      found.Object = !found.ComparedByValue && boxed.count(name) == 0;
    }
    out.push_back(found);
    if (!found.ComparedByValue) fieldsAtPaths(field->Value, path, out, seen);
    path.pop_back();
  }
}

// The private fields of JDK classes that the model leaves out, by the class
// that holds them: a filter output stream's lock, a new object in every
// stream, which guards the closed flag.
const std::map<std::string, std::string, std::less<>>& jdkFieldsLeftOut() {
  static const std::map<std::string, std::string, std::less<>> fields = {{"java/io/FilterOutputStream", "closeLock"}};
  return fields;
}

// Adds to out, once each, the fields left out of the JDK classes whose
// parts value holds, through its fields and inherited parts.
void fieldsLeftOutOfParts(const mast::ExpressionPtr& value, std::vector<std::string>& out,
                          std::set<const mast::Node*>& seen) {
  auto composite = heldObject(value);
  if (composite == nullptr || !seen.insert(composite.get()).second) return;
  if (auto left = jdkFieldsLeftOut().find(compositeClassName(*composite));
      left != jdkFieldsLeftOut().end() && std::find(out.begin(), out.end(), left->second) == out.end()) {
    out.push_back(left->second);
  }
  for (const auto& entry : composite->Values) {
    if (auto field = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(entry);
        field != nullptr && field->Field != ast::OuterIdentifier) {
      fieldsLeftOutOfParts(field->Value, out, seen);
    }
  }
}

// Exceptions that need no throws entry.
bool javaRuntimeException(std::string_view name) { return name == "java.lang.NullPointerException"; }

std::string dotted(std::string_view modelName) { return ast::ConvertPackagePathToJavaPackagePath(modelName); }

constexpr std::string_view kThrowable = "java/lang/Throwable";

// Whether t is java.lang.Throwable or one of its subclasses.
bool isThrowable(mast::Scope& scope, const mast::TypePtr& t) {
  auto s = std::dynamic_pointer_cast<mast::TypeStruct>(t);
  if (s == nullptr || s->IsInterface()) return false;
  if (s->Name == kThrowable) return true;
  auto throwable = std::make_shared<mast::TypeReference>();
  throwable->Name = std::string(kThrowable);
  auto inherits = mast::Inherits(scope, s, throwable);
  return inherits.ok() && inherits.value;
}

// The part of an object value that is its Throwable: the composite reached
// through the "@"-named entries of its inherited parts, if any.
std::shared_ptr<mast::LiteralComposite> throwablePart(const mast::ExpressionPtr& value, int depth = 0) {
  auto composite = heldObject(value);
  if (composite == nullptr || depth > 32) return nullptr;
  if (auto named = std::dynamic_pointer_cast<mast::TypeNamed>(composite->Type);
      named != nullptr && named->TypeName() == kThrowable) {
    return composite;
  }
  for (const auto& entry : composite->Values) {
    auto field = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(entry);
    if (field == nullptr) continue;
    if (field->Field == "@" + std::string(kThrowable)) {
      auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(field->Value);
      auto inner = std::dynamic_pointer_cast<mast::LiteralComposite>(u != nullptr ? u->X : field->Value);
      return inner != nullptr ? inner : std::make_shared<mast::LiteralComposite>();
    }
    if (field->Field.starts_with("@")) {
      if (auto part = throwablePart(field->Value, depth + 1)) return part;
    }
  }
  return nullptr;
}

// Whether the runtime composes the exception's message itself (the model
// leaves it out), so that the message cannot be compared.
bool messageComposedByRuntime(const mast::LiteralComposite& throwable) {
  for (const auto& entry : throwable.Values) {
    auto field = std::dynamic_pointer_cast<mast::ExpressionFieldValue>(entry);
    if (field == nullptr || field->Field != "messageComposedByRuntime") continue;
    auto literal = std::dynamic_pointer_cast<mast::Literal>(field->Value);
    return literal != nullptr && literal->Value == "true";
  }
  return false;
}

// The fields of java.lang.Throwable that every constructor of the runtime
// sets (its stack trace, the list of suppressed exceptions, and the cause,
// which a throwable made without one holds as itself): an expected object
// cannot be made equal to them field by field, so they are compared through
// the methods that read them.
const std::vector<std::string>& throwableFieldsLeftToMethods() {
  static const std::vector<std::string> names = {"detailMessage", "cause", "stackTrace", "suppressedExceptions"};
  return names;
}

// The first part of the package of a named type ("com" of com/example/Calc),
// through arrays and variadic parameters; empty for a type of no package.
std::string packageHead(const mast::TypePtr& type) {
  if (auto array = std::dynamic_pointer_cast<mast::TypeArray>(type)) return packageHead(array->Type);
  if (auto variadic = std::dynamic_pointer_cast<mast::TypeVariadicParameter>(type)) return packageHead(variadic->Type);
  auto named = std::dynamic_pointer_cast<mast::TypeNamed>(type);
  if (named == nullptr) return "";
  const std::string name = named->TypeName();
  const auto slash = name.find('/');
  return slash == std::string::npos ? "" : name.substr(0, slash);
}

// Test-local names that would hide a package from the qualified type names
// a test method writes (a parameter "com" and com.example.Calc): the first
// parts of the packages of the file under test, of the JDK and of the
// function's own types.
std::set<std::string> packageHeads(const mast::Function& f, const std::string& package) {
  std::set<std::string> heads = {"java", "javax"};
  heads.insert(package.substr(0, package.find('/')));
  if (f.Receiver != nullptr) heads.insert(packageHead(f.Receiver->Type));
  for (const auto& p : f.Parameters) heads.insert(packageHead(p->Type));
  for (const auto& r : f.Returns) heads.insert(packageHead(r->Type));
  heads.erase("");
  return heads;
}

// Whether the struct is the companion class of an enum: it inherits exactly
// java.lang.Enum.
bool isEnumCompanion(const mast::TypePtr& t) {
  auto s = std::dynamic_pointer_cast<mast::TypeStruct>(t);
  if (s == nullptr || s->Inherits.size() != 1) return false;
  mast::TypePtr inherited = s->Inherits[0];
  if (auto p = std::dynamic_pointer_cast<mast::TypePointer>(inherited)) inherited = p->Type;
  auto r = std::dynamic_pointer_cast<mast::TypeReference>(inherited);
  return r != nullptr && r->Name == "java/lang/Enum";
}

// A copy of a nondeterministic test that calls the function with the same
// inputs, minus the state of java.util.Random, and expects nothing.
std::shared_ptr<model::ProjectTest> withoutNondeterminism(const std::shared_ptr<model::ProjectTest>& test) {
  if (!test->Nondeterministic) return test;
  auto copy = std::make_shared<model::ProjectTest>();
  copy->ProjectID = test->ProjectID;
  copy->ID = test->ID;
  copy->Symbol = test->Symbol;
  copy->Assessment = test->Assessment;
  copy->Data = test->Data;
  copy->Data.Globals.reset();
  if (test->Data.Globals) {
    std::map<std::string, mast::ExpressionPtr> kept;
    for (const auto& [name, value] : *test->Data.Globals) {
      if (!name.starts_with("java/util/Random")) kept.emplace(name, value);
    }
    if (!kept.empty()) copy->Data.Globals = std::move(kept);
  }
  copy->Result = std::make_shared<model::ProjectTestResult>();
  copy->Result->ProjectID = test->ProjectID;
  copy->Result->ID = test->ID;
  return copy;
}

void append(std::vector<ast::StatementPtr>& to, const std::vector<ast::StatementPtr>& statements) {
  to.insert(to.end(), statements.begin(), statements.end());
}

}  // namespace

std::string TestClassName(std::string_view fileToTest) {
  std::string_view base = fileToTest;
  if (size_t slash = base.find_last_of('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
  if (size_t dot = base.rfind('.'); dot != std::string_view::npos) base = base.substr(0, dot);
  std::string out;
  bool wordStart = true;
  bool first = true;
  while (!base.empty()) {
    auto [r, size] = base::DecodeRuneInString(base);
    if (size == 0) break;
    const auto c = static_cast<UChar32>(r);
    const bool invalid = r == base::kRuneError && size == 1;
    // A character that a class name cannot hold becomes "_".
    if (invalid || !(first ? u_isJavaIDStart(c) : u_isJavaIDPart(c)) || u_isIDIgnorable(c)) {
      out += '_';
    } else if (wordStart && u_isalpha(c)) {
      base::AppendRune(out, static_cast<char32_t>(u_totitle(c)));
    } else {
      out.append(base.substr(0, static_cast<size_t>(size)));
    }
    wordStart = invalid || !(u_isalpha(c) || u_isdigit(c) || r == '_');
    first = false;
    base.remove_prefix(static_cast<size_t>(size));
  }
  return out + "QuillmarkTest";
}

base::Result<std::string> TestFilePath(const std::string& targetFile, const std::string& dataPath,
                                       const model::AnalyzeTest& t) {
  model::ProjectConfiguration empty;
  const model::ProjectConfiguration& config = t.Project != nullptr && t.Project->Configuration != nullptr
                                                  ? *t.Project->Configuration
                                                  : empty;
  std::string sub;
  switch (config.TestGeneration.TestFileLocation) {
    case model::TestFileLocationNextToSource:
      if (size_t slash = targetFile.find_last_of('/'); slash != std::string::npos) sub = targetFile.substr(0, slash);
      break;
    case model::TestFileLocationTestsPath:
      sub = config.TestGeneration.TestsPath;
      break;
    case model::TestFileLocationTestsPathWithPackage: {
      std::string package = t.File != nullptr ? t.File->Package : "";
      for (char& c : package) {
        if (c == '.') c = '/';
      }
      sub = config.TestGeneration.TestsPath + "/" + package;
      break;
    }
    default:
      break;
  }
  std::string root = dataPath;
  if (!config.PathOffset.empty()) {
    root += config.PathOffset;
    if (!root.ends_with('/')) root += '/';
  }
  const std::string fileName = TestClassName(targetFile) + ".java";
  const std::string project = base::CleanPath(dataPath);
  // The offset, tests path and package come from the configuration and the
  // sources: none of them may lead out of the project.
  if (sub.starts_with('/')) {
    return base::WrapError(ErrTestFileOutsideProject->Message() + ": " + sub, ErrTestFileOutsideProject);
  }
  // Without a project folder the path is relative to the project.
  if (dataPath.empty()) {
    std::string joined;
    for (const std::string& part : {config.PathOffset, sub, fileName}) {
      if (part.empty()) continue;
      if (!joined.empty()) joined += '/';
      joined += part;
    }
    std::string path = base::CleanPath(joined);
    if (path.starts_with('/') || path == ".." || path.starts_with("../")) {
      return base::WrapError(ErrTestFileOutsideProject->Message() + ": " + path, ErrTestFileOutsideProject);
    }
    return path;
  }
  std::string path = base::CleanPath(root + "/" + sub + "/" + fileName);
  const std::string prefix = project == "/" ? project : project + "/";
  if (!path.starts_with(prefix)) {
    return base::WrapError(ErrTestFileOutsideProject->Message() + ": " + path, ErrTestFileOutsideProject);
  }
  return path;
}

std::unique_ptr<TestGeneratorJUnit> NewTestGeneratorJUnit(const std::string& cachePath,
                                                          const std::string& targetPackage,
                                                          const std::string& targetFile,
                                                          std::shared_ptr<ast::MockGenerator> mockGenerator) {
  auto out = std::make_unique<TestGeneratorJUnit>();
  out->Generator = ast::NewGenerator(cachePath, nullptr, std::make_shared<model::ProjectConfigurationTestGeneration>(),
                                     std::move(mockGenerator));
  auto& g = *out->Generator;
  if (!targetPackage.empty()) g.SetPackage(dotted(targetPackage));
  auto testClass = Generator::ClassDeclaration(TestClassName(targetFile));
  g.AddType(testClass);
  g.CurrentClass = testClass;
  g.AddImport("org.junit", false, true);
  // Named on its own, so that a class Test of the tested package, which
  // would win over the package import, cannot take the annotation's place.
  g.AddImport("org.junit.Test", false, false);
  g.AddImport("org.junit.Assert", true, true);
  return out;
}

ErrorPtr TestGeneratorJUnit::AddTests(const AnalyzeTests& ts) {
  if (ts.empty()) return nullptr;
  const auto& first = ts.front();
  if (first == nullptr || first->Symbol == nullptr) return errs::NewInternalError(errs::ErrMalformedData);
  const model::ProjectConfiguration* config = first->Project != nullptr ? first->Project->Configuration.get() : nullptr;
  auto loaded = LoadDependencies(config, Generator->CachePath, *Generator->Scope, *first->Symbol);
  if (!loaded.ok()) return loaded.err;
  bool wrote = false;
  for (const auto& t : ts) {
    if (t == nullptr || t->Test == nullptr || t->Symbol == nullptr || t->Symbol->Function == nullptr) {
      return errs::NewInternalError(errs::ErrMalformedData, t != nullptr ? t->Test : nullptr);
    }
    if (t->Test->Result != nullptr && t->Test->Result->HasQuillmarkRelatedProblem()) continue;
    // What a failed test may have added to the unit is taken back: its
    // method, the line before it, imports and the stubs of its mocks.
    auto& unit = *Generator->CompilationUnit;
    auto& members = Generator->CurrentClass->Members;
    const size_t memberCount = members.size();
    const size_t importCount = unit.Imports.size();
    const size_t typeCount = unit.Types.size();
    const bool wroteBefore = wroteTest_;
    if (wroteTest_) members.push_back(Generator::NewLine());
    wroteTest_ = true;
    ErrorPtr err = addTest(*t);
    if (err == nullptr) {
      wrote = true;
      continue;
    }
    members.resize(memberCount);
    unit.Imports.resize(importCount);
    unit.Types.resize(typeCount);
    wroteTest_ = wroteBefore;
    Generator->CurrentFunction = nullptr;
    Generator->SymbolFunction = nullptr;
    if (Generator->MockGenerator != nullptr) (void)Generator->MockGenerator->PopVerifyStatements();
    leftOut_.push_back({t->File != nullptr ? t->File->Path : std::string(), t->Symbol->Name(), t->Test->ID, err});
  }
  if (!wrote && !leftOut_.empty()) return leftOut_.front().err;
  return nullptr;
}

ErrorPtr TestGeneratorJUnit::addTest(model::AnalyzeTest& t) {
  auto& scope = *Generator->Scope;
  // The scope is brought back to where it stood whatever failed on the way:
  // a later test of the batch starts from the same state.
  const int level = scope.CurrentScopeLevel();
  const size_t stack = scope.Stack.size();
  scope.Push();
  ErrorPtr err = t.Prepare(scope);
  if (err == nullptr) {
    const int prepared = scope.CurrentScopeLevel();
    bool called = false;
    err = addTestMethod(t, called);
    if (called) {
      // The level Call pushed is the innermost one Return takes away.
      scope.PopToScopeLevel(prepared + 1);
      scope.Return();
    }
    scope.PopToScopeLevel(prepared);
    if (ErrorPtr exit = t.PrepareExit(scope)) {
      err = err != nullptr ? ErrorPtr(errs::NewCompoundError(exit, nullptr, err)) : exit;
    }
  }
  scope.PopToScopeLevel(level);
  if (scope.Stack.size() > stack) scope.Stack.resize(stack);
  return err;
}

ErrorPtr TestGeneratorJUnit::addTestMethod(model::AnalyzeTest& analyzeTest, bool& called) {
  auto& g = *Generator;
  auto& scope = *g.Scope;
  const auto& f = analyzeTest.Symbol->Function;

  g.ResetForTestCase();
  for (const std::string& head :
       packageHeads(*f, analyzeTest.File != nullptr ? analyzeTest.File->Package : std::string())) {
    g.ReserveName(head);
  }
  std::vector<std::string> parameterNames;
  for (const auto& p : f->Parameters) {
    parameterNames.push_back(g.UniqueName(p->Name));
    g.ParameterVariables[p->Name] = parameterNames.back();
  }

  if (ErrorPtr err = analyzeTest.Test->Verify(scope, analyzeTest.Symbol)) return err;
  const auto test = withoutNondeterminism(analyzeTest.Test);
  const model::ProjectTestData& data = test->Data;
  static const model::ProjectTestData noResult;
  const model::ProjectTestData& after = test->Result != nullptr ? test->Result->Data : noResult;

  g.SymbolFunction = f;
  scope.Call(f);
  called = true;
  g.ProjectConfiguration = std::make_shared<model::ProjectConfigurationTestGeneration>(
      analyzeTest.Project != nullptr && analyzeTest.Project->Configuration != nullptr
          ? analyzeTest.Project->Configuration->TestGeneration.Clone()
          : model::ProjectConfigurationTestGeneration{});

  std::string unmangled = mast::SplitMangledName(f->Name);
  std::string simpleName = mast::FunctionName(unmangled);
  std::string methodName = simpleName + std::to_string(test->ID);

  bool enumMethod = false;
  if (f->Receiver != nullptr) {
    auto receiver = mast::ResolveWithPointers(scope, f->Receiver->Type);
    if (!receiver.ok()) return receiver.err;
    enumMethod = isEnumCompanion(receiver.value);
  }
  if (enumMethod) {
    if (methodName.starts_with("@@")) methodName.erase(0, 2);
    if (simpleName.starts_with("@@")) {
      unmangled = unmangled.substr(0, unmangled.size() - simpleName.size()) + simpleName.substr(2);
      simpleName.erase(0, 2);
    }
  }

  auto method = std::make_shared<ast::MethodDeclaration>();
  auto modifier = std::make_shared<ast::Modifier>();
  modifier->Keyword = ast::ModifierKeyword::Public;
  method->Modifiers.push_back(modifier);
  method->Type = std::make_shared<ast::VoidType>();
  method->Name = Generator::SimpleName(methodName);
  method->Body = std::make_shared<ast::BlockStmt>();
  g.CurrentClass->Members.push_back(method);
  g.CurrentFunction = method;
  auto& body = method->Body->Statements;

  std::set<std::string> declared;
  for (const auto& thrown : f->Throws) {
    std::string name = dotted(thrown->TypeName());
    g.AddThrows(name);
    declared.insert(name);
  }

  if (test->Result != nullptr && !test->Result->Problems.empty()) {
    const auto& problem = *test->Result->Problems.back();
    const std::string message = problem.Reason();
    auto thrown = ExceptionFromProblem(problem);
    if (thrown.err != nullptr) {
      return errs::NewInternalError(thrown.err, std::make_shared<errs::Problem>(problem));
    }
    // The expected clause stands in a comment: JUnit runs a plain test that
    // fails with the exception the problem describes.
    if (thrown.type != nullptr) {
      const std::string name = dotted(thrown.type->TypeName());
      method->Annotations.push_back(Generator::MarkerAnnotation("Test // (expected = " + name + ".class)"));
      if (declared.count(name) == 0 && !javaRuntimeException(name)) g.AddThrows(name);
    } else if (auto it = RuntimeExceptionsToJavaExceptions().find(message);
               it != RuntimeExceptionsToJavaExceptions().end()) {
      method->Annotations.push_back(
          Generator::MarkerAnnotation("Test // (expected = " + std::string(it->second) + ".class)"));
    } else if (!NonJavaMappable(message)) {
      return errs::NewInternalError(errs::ErrUnsupportedExceptionType, base::MakeData(message));
    }
  }
  if (method->Annotations.empty()) method->Annotations.push_back(Generator::MarkerAnnotation("Test"));

  if (data.Globals) {
    // The tests of a run share one JVM and its static fields: a field at its
    // default is set too, since an earlier test may have changed it.
    if (ErrorPtr err = AddGlobalDeclarationsToCurrentFunction(g, *data.Globals, true)) return err;
  }

  std::string receiverName;
  mast::TypePtr receiverType;
  if (f->Receiver != nullptr) {
    if (data.Receiver == nullptr) return errs::NewInternalError(errs::ErrMalformedData, test);
    receiverType = f->Receiver->Type;
    auto resolved = mast::ResolveGenericInstanceAndStruct(scope, receiverType);
    if (resolved.err != nullptr) return resolved.err;
    if (resolved.structure != nullptr && resolved.structure->IsInterface()) {
      return errs::NewInternalError(errs::ErrUnsupportedReceiver, resolved.structure);
    }
    mast::ExpressionPtr receiverValue = data.Receiver;
    if (enumMethod) {
      // An enum method's own value is its first argument.
      if (data.Arguments.empty()) return errs::NewInternalError(errs::ErrMalformedData, test);
      auto field = std::make_shared<mast::ExpressionFieldValue>();
      field->Field = "@@value";
      field->Value = data.Arguments[0];
      auto composite = std::make_shared<mast::LiteralComposite>();
      composite->Values.push_back(field);
      receiverValue = mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, composite);
    }
    auto receiver = InitializeVariableOfType(g, receiverType, receiverValue);
    if (receiver.err != nullptr) return receiver.err;
    append(body, receiver.Statements);
    receiverName = receiver.Name;
  }

  std::vector<mast::VariablePtr> parameters(f->Parameters.begin(), f->Parameters.end());
  auto arguments = InitializeParameters(g, parameters, parameterNames, enumMethod,
                                        std::vector<mast::ExpressionPtr>(data.Arguments.begin(), data.Arguments.end()));
  if (arguments.err != nullptr) return arguments.err;
  append(body, arguments.Statements);

  std::vector<ast::TypePtr> typeArguments;
  if (const size_t n = f->TypeParameters.size(); n > 0 && data.TypeArguments.size() >= n) {
    bool erased = false;
    for (size_t i = data.TypeArguments.size() - n; i < data.TypeArguments.size(); ++i) {
      auto converted = g.ConvertTypeToJavaType(data.TypeArguments[i]);
      if (!converted.ok()) return converted.err;
      erased = erased || g.LastConversionErased;
      typeArguments.push_back(converted.value);
    }
    // A raw argument is never within its bound (T of Stream<C, T extends
    // Stream<C, T>>): the object is made raw, as Java erases it.
    if (erased) typeArguments.clear();
  }

  ast::ExpressionPtr call;
  if (!receiverName.empty()) {
    call = Generator::MethodCall(Generator::Identifier(receiverName), Generator::SimpleName(simpleName), typeArguments,
                                 arguments.Arguments);
  } else if (f->IsConstructor()) {
    const size_t last = unmangled.rfind("//");
    const std::string className = last == std::string::npos ? unmangled : unmangled.substr(0, last);
    // An inner class is created on the enclosing instance the test made.
    call = arguments.Outer != nullptr
               ? Generator::ObjectCreation(arguments.Outer, typeArguments,
                                           Generator::ClassOrInterface(mast::FunctionName(className), {}),
                                           arguments.Arguments)
               : Generator::ObjectCreation(nullptr, typeArguments, Generator::ClassOrInterface(dotted(className), {}),
                                           arguments.Arguments);
  } else {
    auto symbol = g.JavaSymbolPackageAndName(unmangled);
    if (symbol.err != nullptr) return symbol.err;
    call = Generator::MethodCall(symbol.Scope, Generator::SimpleName(symbol.Name), typeArguments, arguments.Arguments);
  }

  if (f->Returns.size() == 1) {
    mast::TypePtr resultType = f->Returns[0]->Type;
    if (!f->TypeParameters.empty()) {
      auto resolved = mast::Resolve(scope, resultType);
      if (!resolved.ok()) return resolved.err;
      resultType = resolved.value;
    }
    std::string expected;
    if (after.ReturnArguments.size() == 1) {
      expected = g.UniqueName("expected");
      auto declaration = g.VariableDeclarationWithAssignment(resultType, expected, after.ReturnArguments[0]);
      if (declaration.err != nullptr) return declaration.err;
      append(body, declaration.Statements);
    }
    const std::string actual = g.UniqueName("actual");
    auto declaration = g.VariableDeclarationWithInitializer(resultType, actual, call);
    if (declaration.err != nullptr) return declaration.err;
    append(body, declaration.Statements);
    if (!expected.empty()) {
      auto assertions = ValueAssertions(resultType, after.ReturnArguments[0], Generator::Identifier(expected),
                                        Generator::Identifier(actual));
      if (!assertions.ok()) return assertions.err;
      body.push_back(Generator::EmptyLineStatement());
      append(body, assertions.value);
      append(body, ThrowableAssertions(resultType, after.ReturnArguments[0], Generator::Identifier(expected),
                                       Generator::Identifier(actual)));
    }
  } else {
    body.push_back(Generator::WrapExpressionToStatement(call));
  }

  // Static fields after the call, in ascending name order.
  if (after.Globals) {
    std::vector<ast::StatementPtr> statements;
    for (const auto& [name, value] : *after.Globals) {
      auto node = scope.Get(name);
      auto variable = std::dynamic_pointer_cast<mast::Variable>(node);
      if (variable == nullptr) {
        return errs::NewInternalError(
            errs::ErrNotAVariable,
            base::MakeData(node == nullptr ? std::string("none") : std::string(mast::KindName(node->KindId()))));
      }
      if (variable->Modifier.IsFinal() || variable->Modifier.IsPrivate()) continue;
      // A mocked argument left in the field (a parameter's identifier) has
      // the field's type, as null has.
      mast::TypePtr type = variable->Type;
      if (value == nullptr ||
          (value->KindId() != mast::NodeKind::Nil && value->KindId() != mast::NodeKind::Identifier)) {
        auto valueType = mast::ResolveExpressionType(scope, value);
        if (!valueType.ok()) return valueType.err;
        type = valueType.value;
      }
      std::string path = name;
      for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//", at + 1)) path.replace(at, 2, "/");
      const std::string local = g.UniqueName(ConvertNameToCamel(path, "/"));
      auto declaration = g.VariableDeclarationWithAssignment(type, local, value);
      if (declaration.err != nullptr) return declaration.err;
      append(statements, declaration.Statements);
      auto field = std::make_shared<ast::FieldAccessExpr>();
      field->Scope = Generator::Identifier(dotted(mast::PathToSymbol(name)));
      field->Name = Generator::SimpleName(mast::FunctionName(name));
      auto assertions = ValueAssertions(type, value, Generator::Identifier(local), field);
      if (!assertions.ok()) return assertions.err;
      append(statements, assertions.value);
      append(statements, ThrowableAssertions(type, value, Generator::Identifier(local), field));
    }
    if (!statements.empty()) {
      body.push_back(Generator::EmptyLineStatement());
      append(body, statements);
    }
  }

  if (after.Receiver != nullptr) {
    auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(after.Receiver);
    if (receiverName.empty() || unary == nullptr || unary->Operator != mast::ExpressionUnaryOperatorKind::Reference) {
      return errs::NewInternalError(errs::ErrMalformedData, test);
    }
    const std::string expected = g.UniqueName(receiverName + "Expected");
    auto declaration = g.VariableDeclarationWithAssignment(receiverType, expected, after.Receiver);
    if (declaration.err != nullptr) return declaration.err;
    auto assertions = ValueAssertions(receiverType, after.Receiver, Generator::Identifier(expected),
                                      Generator::Identifier(receiverName));
    if (!assertions.ok()) return assertions.err;
    body.push_back(Generator::EmptyLineStatement());
    append(body, declaration.Statements);
    body.push_back(Generator::EmptyLineStatement());
    append(body, assertions.value);
    append(body, ThrowableAssertions(receiverType, after.Receiver, Generator::Identifier(expected),
                                     Generator::Identifier(receiverName)));
  }

  if (g.MockGenerator != nullptr) {
    auto verifications = g.MockGenerator->PopVerifyStatements();
    if (!verifications.empty()) {
      body.push_back(Generator::EmptyLineStatement());
      append(body, verifications);
    }
  }
  return nullptr;
}

namespace {

// String.valueOf(d): a fresh digest's text names its algorithm as asked
// for, its provider and its state, and reads "null" for none.
ast::ExpressionPtr digestText(const ast::ExpressionPtr& digest) {
  return Generator::MethodCall(Generator::Identifier("String"), Generator::SimpleName("valueOf"), {}, {digest});
}

// A MAC's algorithm name, null for no MAC: the JDK's Mac has no text of its
// state and its fields are the provider's, so two MACs compare by the name.
ast::ExpressionPtr macAlgorithm(const ast::ExpressionPtr& mac) {
  auto isNull = std::make_shared<ast::BinaryExpr>();
  isNull->Operator = ast::BinaryExprOperator::Equals;
  isNull->Left = mac;
  isNull->Right = Generator::Null();
  auto asMac = std::make_shared<ast::CastExpr>();
  asMac->Type = Generator::ClassOrInterface("javax.crypto.Mac", {});
  asMac->Expression = mac;
  auto choice = std::make_shared<ast::ConditionalExpr>();
  choice->Condition = isNull;
  choice->ThenExpr = Generator::Null();
  choice->ElseExpr = Generator::MethodCall(asMac, Generator::SimpleName("getAlgorithm"), {}, {});
  auto enclosed = std::make_shared<ast::EnclosedExpr>();
  enclosed->Inner = choice;
  return enclosed;
}

ast::ExpressionPtr macAssertion(const ast::ExpressionPtr& expected, const ast::ExpressionPtr& actual) {
  return Generator::Call("assertEquals", {}, {macAlgorithm(expected), macAlgorithm(actual)});
}

ast::ExpressionPtr digestAssertion(const ast::ExpressionPtr& expected, const ast::ExpressionPtr& actual) {
  return Generator::Call("assertEquals", {}, {digestText(expected), digestText(actual)});
}

}  // namespace

base::Result<ast::ExpressionPtr> TestGeneratorJUnit::Assertion(const mast::TypePtr& typ,
                                                               const ast::ExpressionPtr& expected,
                                                               const ast::ExpressionPtr& actual,
                                                               const std::vector<std::string>& excluded) {
  auto resolved = mast::ResolveWithPointers(*Generator->Scope, typ);
  if (!resolved.ok()) return resolved.err;
  const auto& t = resolved.value;
  auto plain = [&] { return ast::ExpressionPtr(Generator::Call("assertEquals", {}, {expected, actual})); };
  bool reflection = false;
  bool throwable = false;
  switch (t->KindId()) {
    case mast::NodeKind::TypeArray:
      reflection = true;
      break;
    case mast::NodeKind::TypeStruct: {
      const auto& s = *std::dynamic_pointer_cast<mast::TypeStruct>(t);
      if (s.Name == "java/lang/StringBuilder") {
        return ast::ExpressionPtr(Generator::Call("assertEquals", {}, {textOf(expected), textOf(actual)}));
      }
      // Message digests compare by their text (algorithm, provider, state):
      // a digest reaches a test fresh (the model ends a path that feeds or
      // reads one), and its fields are the provider's.
      if (s.Name == "java/security/MessageDigest") return digestAssertion(expected, actual);
      if (s.Name == "javax/crypto/Mac") return ast::ExpressionPtr(macAssertion(expected, actual));
      reflection = !s.IsInterface() && ast::JavaBoxedTypeToPrimitiveType().count(s.Name) == 0 &&
                   !comparedByEquals(s.Name);
      throwable = reflection && isThrowable(*Generator->Scope, t);
      break;
    }
    case mast::NodeKind::TypePrimitive: {
      const auto& p = *std::dynamic_pointer_cast<mast::TypePrimitive>(t);
      if (p.Kind != mast::TypePrimitiveKind::Float) return plain();
      auto delta = std::make_shared<ast::DoubleLiteralExpr>();
      delta->Value = p.Size == 32 ? "0.0F" : "0.0D";
      return ast::ExpressionPtr(Generator::Call("assertEquals", {}, {expected, actual, delta}));
    }
    case mast::NodeKind::TypeGenericInstance:
      return Assertion(std::dynamic_pointer_cast<mast::TypeGenericInstance>(t)->Type, expected, actual, excluded);
    default:
      break;
  }
  if (!reflection) return plain();
  Generator->AddImport("org.apache.commons.lang3.builder.EqualsBuilder", false, false);
  std::vector<ast::ExpressionPtr> arguments = {expected, actual, Generator::False(), Generator::Null(),
                                               Generator::True()};
  if (throwable) {
    for (const auto& name : throwableFieldsLeftToMethods()) arguments.push_back(Generator::StringLiteral(name));
  }
  for (const auto& name : excluded) arguments.push_back(Generator::StringLiteral(name));
  auto equals = Generator::MethodCall(Generator::Identifier("EqualsBuilder"), Generator::SimpleName("reflectionEquals"),
                                      {}, arguments);
  return ast::ExpressionPtr(Generator::Call("assertTrue", {}, {equals}));
}

base::Result<std::vector<ast::StatementPtr>> TestGeneratorJUnit::ValueAssertions(const mast::TypePtr& typ,
                                                                                 const mast::ExpressionPtr& value,
                                                                                 const ast::ExpressionPtr& expected,
                                                                                 const ast::ExpressionPtr& actual) {
  std::vector<FieldAtPath> fields;
  std::set<const mast::Node*> seen;
  std::vector<std::string> path;
  fieldsAtPaths(value, path, fields, seen);
  std::vector<std::string> excluded;
  for (const auto& field : fields) {
    if (field.ComparedByValue && std::find(excluded.begin(), excluded.end(), field.Path.back()) == excluded.end()) {
      excluded.push_back(field.Path.back());
    }
  }
  // An object held by an interface-typed or Object-typed value compares as
  // its class does.
  mast::TypePtr compared = typ;
  if (auto resolved = mast::ResolveWithPointers(*Generator->Scope, typ); resolved.ok()) {
    if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(resolved.value);
        s != nullptr && (s->IsInterface() || s->Name == "java/lang/Object")) {
      if (auto held = ast::HeldObject(*Generator->Scope, value)) compared = held->Type;
      // An array held as an Object compares as an array.
      if (auto array = std::dynamic_pointer_cast<mast::LiteralComposite>(value);
          array != nullptr && array->Type != nullptr && array->Type->KindId() == mast::NodeKind::TypeArray) {
        compared = array->Type;
      }
    }
  }
  // Fields the model does not hold are left out of the comparison only.
  std::vector<std::string> leftOut = excluded;
  std::set<const mast::Node*> visited;
  fieldsLeftOutOfParts(value, leftOut, visited);
  auto assertion = Assertion(compared, expected, actual, leftOut);
  if (!assertion.ok()) return assertion.err;
  std::vector<ast::StatementPtr> out = {Generator::WrapExpressionToStatement(assertion.value)};
  if (excluded.empty()) return out;
  // The fields left out by name, wherever they are, each compared alone.
  Generator->AddImport("org.apache.commons.lang3.reflect.FieldUtils", false, false);
  Generator->AddThrows("IllegalAccessException");
  auto read = [](ast::ExpressionPtr object, const std::vector<std::string>& fieldPath) {
    for (const auto& name : fieldPath) {
      object = Generator::MethodCall(Generator::Identifier("FieldUtils"), Generator::SimpleName("readField"), {},
                                     {object, Generator::StringLiteral(name), Generator::True()});
    }
    return object;
  };
  for (const auto& field : fields) {
    if (std::find(excluded.begin(), excluded.end(), field.Path.back()) == excluded.end()) continue;
    const auto e = read(expected, field.Path);
    const auto a = read(actual, field.Path);
    ast::ExpressionPtr check;
    if (field.ComparedByText) {
      check = Generator::Call("assertEquals", {}, {textOf(e), textOf(a)});
    } else if (field.ComparedByAlgorithm) {
      check = macAssertion(e, a);
    } else if (field.Object) {
      std::vector<ast::ExpressionPtr> arguments = {e, a, Generator::False(), Generator::Null(), Generator::True()};
      for (const auto& name : leftOut) arguments.push_back(Generator::StringLiteral(name));
      Generator->AddImport("org.apache.commons.lang3.builder.EqualsBuilder", false, false);
      check = Generator::Call("assertTrue", {},
                              {Generator::MethodCall(Generator::Identifier("EqualsBuilder"),
                                                     Generator::SimpleName("reflectionEquals"), {}, arguments)});
    } else {
      // Values, null and bit sets compare by equals.
      check = Generator::Call("assertEquals", {}, {e, a});
    }
    out.push_back(Generator::WrapExpressionToStatement(check));
  }
  return out;
}

std::vector<ast::StatementPtr> TestGeneratorJUnit::ThrowableAssertions(const mast::TypePtr& typ,
                                                                       const mast::ExpressionPtr& value,
                                                                       const ast::ExpressionPtr& expected,
                                                                       const ast::ExpressionPtr& actual) {
  auto resolved = mast::ResolveWithPointers(*Generator->Scope, typ);
  if (!resolved.ok() || !isThrowable(*Generator->Scope, resolved.value)) return {};
  auto part = throwablePart(value);
  if (part == nullptr) return {};
  auto statement = [](const std::string& method, std::vector<ast::ExpressionPtr> arguments) {
    return ast::StatementPtr(Generator::WrapExpressionToStatement(Generator::Call(method, {}, std::move(arguments))));
  };
  auto read = [](const ast::ExpressionPtr& object, const std::string& method) {
    return ast::ExpressionPtr(Generator::MethodCall(object, Generator::SimpleName(method), {}, {}));
  };
  // String.valueOf gives the class and the message, and "null" for none.
  auto text = [](const ast::ExpressionPtr& e) {
    return ast::ExpressionPtr(
        Generator::MethodCall(Generator::Identifier("java.lang.String"), Generator::SimpleName("valueOf"), {}, {e}));
  };
  std::vector<ast::StatementPtr> out;
  if (messageComposedByRuntime(*part)) {
    out.push_back(statement("assertEquals", {read(expected, "getClass"), read(actual, "getClass")}));
  } else {
    out.push_back(statement("assertEquals", {text(expected), text(actual)}));
  }
  out.push_back(statement("assertEquals", {text(read(expected, "getCause")), text(read(actual, "getCause"))}));
  return out;
}

}  // namespace quillmark::language::java::unittest
