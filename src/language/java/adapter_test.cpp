/*
 * Exercises the Java adapter through its public methods, from fixed answers and readable texts to
 * the symbols of small Java sources. Object and Thrown nest syntax tree objects into the JSON text
 * of a thrown exception, which the problem text checks hand to the adapter. symbolsOfOneFile
 * writes one source into a temporary project, runs Symbols against the stored standard library
 * cache, and reduces the answer to plain names and problem texts for the translation tests to
 * compare. The last test opens that same cache directly and looks for declarations in it.
 */
#include "language/java/adapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "language/cache.h"
#include "language/temp_dir_test.h"
#include "model/analyze.h"
#include "model/ast/builders.h"
#include "model/ast/json.h"
#include "model/ast/kinds.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"
#include "model/symbol.h"

namespace quillmark::language::java {
namespace {

namespace errs = quillmark::model::errors;
namespace mast = quillmark::model::ast;
using language::testing::TempDir;

TEST(JavaAdapter, Identity) {
  Adapter a;
  EXPECT_EQ(a.ID(), "java");
  EXPECT_EQ(a.Name(), "Java");
  EXPECT_EQ(a.Language(), model::language::LanguageJava);
  EXPECT_EQ(a.DefaultFileExtension(), ".java");
  EXPECT_TRUE(a.HasPackages());
}

// The arguments are empty texts and a null project, so these checks also need each refusal to come
// before the arguments are used.
TEST(JavaAdapter, NotProvided) {
  Adapter a;
  EXPECT_TRUE(errs::ContainsError(a.Format("class A {}").err, errs::ErrNotImplemented));
  // The error text has to name the operation as well as the kind of failure, so that a reader of a
  // log sees which call was refused.
  EXPECT_NE(base::ErrorText(a.Format("").err).find("Java.Format"), std::string::npos);
  EXPECT_TRUE(errs::ContainsError(a.GenerateUnitTestSkeletons("", "", {}).err, errs::ErrNotImplemented));
  EXPECT_TRUE(errs::ContainsError(a.Signatures("", "", nullptr).err, errs::ErrNotImplemented));
}

TEST(JavaAdapter, ReadableSymbolName) {
  Adapter a;
  EXPECT_EQ(a.ReadableSymbolName("com/example/Foo//bar"), "com.example.Foo.bar");
  EXPECT_EQ(a.ReadableSymbolName("com/example/Foo//bar!d41d8cd98f00b204e9800998ecf8427e"), "com.example.Foo.bar");
  // The cut starts at the "!" itself, so an empty suffix leaves no stray mark behind.
  EXPECT_EQ(a.ReadableSymbolName("com/example/Foo//bar!"), "com.example.Foo.bar");
  // A class of the unnamed package has no single slash in its name; only the double slash before
  // the method turns into a dot.
  EXPECT_EQ(a.ReadableSymbolName("Foo//f"), "Foo.f");
}

// &name{values...} as the engine leaves a created object.
mast::ExpressionPtr Object(const std::string& name, std::vector<std::pair<std::string, mast::ExpressionPtr>> fields) {
  auto type = std::make_shared<mast::TypeReference>();
  type->Name = name;
  auto composite = std::make_shared<mast::LiteralComposite>();
  composite->Type = type;
  // The list was taken by value, so its expressions can be moved out. Their order is kept in the
  // composite.
  for (auto& [field, value] : fields) {
    auto entry = std::make_shared<mast::ExpressionFieldValue>();
    entry->Field = field;
    entry->Value = std::move(value);
    composite->Values.push_back(entry);
  }
  // The composite is wrapped in a reference, since the engine holds a created object by its
  // address.
  return mast::NewUnary(mast::ExpressionUnaryOperatorKind::Reference, composite);
}

// The JSON problem text of a thrown exception object of the class name,
// extending RuntimeException, with the message (none: null).
std::string Thrown(const std::string& name, const std::optional<std::string>& message) {
  // Without a message the field stays nil. The readable text must then end at the class name, with
  // no colon after it.
  mast::ExpressionPtr detail = mast::InSlot(mast::defaultNil);
  if (message.has_value()) {
    // A Java string is an object too: its characters sit in the field "value" as a literal of the
    // UCS2 string type, beside the part for its superclass.
    detail = Object("java/lang/String", {{"@java/lang/Object", Object("java/lang/Object", {})},
                                         {"value", mast::NewLiteral(*message, mast::TypeString32WithUCS2)}});
  }
  // The superclass part of an object is a nested object in a field named "@" and the superclass.
  // The message is thus reached from the outermost object through RuntimeException, Exception and
  // Throwable, and only then through detailMessage.
  auto throwable = Object("java/lang/Throwable", {{"@java/lang/Object", Object("java/lang/Object", {})},
                                                  {"detailMessage", detail},
                                                  {"cause", mast::InSlot(mast::defaultNil)}});
  auto exception = Object("java/lang/Exception", {{"@java/lang/Throwable", throwable}});
  auto runtime = Object("java/lang/RuntimeException", {{"@java/lang/Exception", exception}});
  auto json = mast::MarshalJSON(Object(name, {{"@java/lang/RuntimeException", runtime}}));
  // An ASSERT would not compile in a function that returns a value, so a failure is recorded here
  // and the caller goes on with the value as it is.
  EXPECT_EQ(json.err, nullptr);
  return json.value;
}

// Covers the three forms a problem text takes: a fixed text of the error vocabulary, a text the
// adapter does not know and passes on unchanged, and the JSON of a thrown object. A nested class
// such as com/example/Shop//Missing reads with a dollar sign, as in Shop$Missing.
TEST(JavaAdapter, ProblemTexts) {
  Adapter a;
  struct Case {
    std::string text;
    std::string readable;
  };
  for (const Case& c : std::vector<Case>{
           {std::string(errs::RuntimeExceptionDivideByZero), "uncaught ArithmeticException: / by zero"},
           {std::string(errs::RuntimeExceptionIndexOutOfRange), "uncaught ArrayIndexOutOfBoundsException"},
           // Java's +, - and * wrap around: no exception to name.
           {std::string(errs::RuntimeExceptionOverflowAddition), "overflow of addition"},
           {std::string(errs::RuntimeExceptionOverflowMultiplication), "overflow of multiplication"},
           {"something else", "something else"},
           {Thrown("java/lang/IllegalArgumentException", "empty name"),
            "uncaught java.lang.IllegalArgumentException: empty name"},
           {Thrown("java/lang/NullPointerException", std::nullopt), "uncaught java.lang.NullPointerException"},
           {Thrown("com/example/Shop//Missing", "no \"x\""), "uncaught com.example.Shop$Missing: no \"x\""},
       }) {
    SCOPED_TRACE(c.readable);
    // The error is null here, so the readable message can come from the text alone.
    EXPECT_EQ(a.ReadableProblemMessage(model::errors::Problem(nullptr, c.text, errs::ProblemSeverityCritical)),
              c.readable);
  }
  // The reverse case: an error and no text. The adapter must then give back the problem's own
  // message.
  model::errors::Problem fromError(errs::ErrNotImplemented, "", errs::ProblemSeverityError);
  EXPECT_EQ(a.ReadableProblemMessage(fromError), fromError.Message());
}

// An empty batch is no error. The empty path and data are what tell the caller that there is
// nothing to write.
TEST(JavaAdapter, EmptyBatchGivesNoFile) {
  Adapter a;
  auto none = a.GenerateUnitTest("", "/ws/", {});
  EXPECT_EQ(none.err, nullptr);
  EXPECT_TRUE(none.value.Path.empty());
  EXPECT_TRUE(none.value.Data.empty());
}

TEST(JavaAdapter, NilDereferenceThrowsANullPointerException) {
  Adapter a;
  model::ast::Scope scope = model::ast::NewScopeWithOverloadedFunctions();
  // Other runtime problems give nothing. (A division by zero, which throws
  // ArithmeticException("/ by zero"), needs the standard library's String in
  // scope: the standard library's engine test shows it.)
  class Other : public RuntimeProblem {};
  // Null in both places means that the adapter has no symbolic form for the problem, which differs
  // from a failure.
  auto none = a.HandleRuntimeProblemSymbolically(scope, Other());
  EXPECT_EQ(none.err, nullptr);
  EXPECT_EQ(none.value, nullptr);

  auto thrown = a.HandleRuntimeProblemSymbolically(scope, RuntimeProblemNilDereference());
  ASSERT_EQ(thrown.err, nullptr) << base::ErrorText(thrown.err);
  // The checks walk down the tree from the throw to the constructor call and on to its argument
  // and function. A cast to the wrong node type gives null, so each one is asserted before the
  // next step dereferences it.
  auto t = std::dynamic_pointer_cast<model::ast::Throw>(thrown.value);
  ASSERT_NE(t, nullptr);
  auto call = std::dynamic_pointer_cast<model::ast::Call>(t->Expression);
  ASSERT_NE(call, nullptr);
  // The runtime's own exception: its constructor marks the message as the
  // runtime's.
  ASSERT_EQ(call->Arguments.size(), 1U);
  auto raised = std::dynamic_pointer_cast<model::ast::Literal>(call->Arguments[0]);
  ASSERT_NE(raised, nullptr);
  EXPECT_EQ(raised->Value, "true");
  auto f = std::dynamic_pointer_cast<model::ast::Identifier>(call->Function);
  ASSERT_NE(f, nullptr);
  // The full name is compared, overload suffix included. This pins the one constructor overload
  // that takes the argument checked above.
  EXPECT_EQ(f->Name, "java/lang/NullPointerException//NullPointerException!85ac64685274e538d0c53030432a7f30");
}

// The root is a new temporary folder without the conf tree, so the lookup must fail. The error has
// to carry the path that was searched, since that is what a user needs to repair an installation.
TEST(JavaAdapter, StandardLibraryWithoutItsFolder) {
  TempDir root;
  Adapter a;
  auto r = a.StandardLibrary(root.path() + "/cache", root.path());
  EXPECT_TRUE(errs::ContainsError(r.err, errs::ErrNoSuchFileOrDirectory)) << base::ErrorText(r.err);
  EXPECT_NE(base::ErrorText(r.err).find(root.path() + "/conf/language/java/dependencies/stdlib"), std::string::npos)
      << base::ErrorText(r.err);
}

// The symbols of a one-file project "demo" (names without their mangling)
// and the texts of its problems, translated against the stored cache.
struct OneFileSymbols {
  // A set, so the order of files and symbols does not matter. Overloads of one method fall
  // together, because their names differ only in the suffix that is cut off.
  std::set<std::string> symbols;
  std::vector<std::string> problems;
};

// The source must declare package demo, since the file is placed in the folder demo. Problems are
// handed back for the caller to judge, while an error of the whole run fails the test here.
OneFileSymbols symbolsOfOneFile(const std::string& fileName, const std::string& source) {
  ::setenv("QUILLMARK_JAVA_JAR_PATH", QUILLMARK_JAVA_JAR_DIR, 0);
  TempDir project;
  OneFileSymbols out;
  // The folder has to exist first: an output stream does not create it, and the write below would
  // fail without a word.
  EXPECT_EQ(std::system(("mkdir -p " + project.path() + "/demo").c_str()), 0);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Symbols reads it.
  std::ofstream(project.path() + "/demo/" + fileName) << source;
  auto analyzed = std::make_shared<model::AnalyzeProject>();
  analyzed->Project = std::make_shared<model::Project>();
  analyzed->Project->Configuration = std::make_shared<model::ProjectConfiguration>();
  Adapter a;
  // The last argument turns on the collecting of symbols, from which the names below are taken.
  auto r = a.Symbols(QUILLMARK_JAVA_STDLIB_CACHE_DIR, project.path(), analyzed, true);
  EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  for (const auto& p : r.problems) out.problems.push_back(base::ErrorText(p));
  for (const auto& [path, file] : r.files) {
    for (const auto& symbol : file->Symbols) {
      const std::string& name = symbol->Symbol->Function->Name;
      // Cuts the overload suffix: demo/Calls//sign!<digest> becomes demo/Calls//sign. A name
      // without "!" stays whole, because find then gives npos and substr stops at the end.
      out.symbols.insert(name.substr(0, name.find('!')));
    }
  }
  return out;
}

// A call of a standard-library method that the model lacks costs its
// method alone, reported by name, whether the type is imported or written
// qualified; the file's other methods keep their symbols.
TEST(JavaAdapter, UnmodelledLibraryCallCostsItsMethod) {
  const struct {
    const char* name;
    const char* import;
    const char* call;
  } cases[] = {
      {"imported", "import java.util.Objects;\n", "Objects.hash(s);"},
      {"qualified", "", "java.util.Objects.hash(s);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The method check holds the call that cannot be resolved, and sign has nothing to do with it.
    // Only the import line and the spelling of the call differ between the cases.
    auto r = symbolsOfOneFile("Calls.java",
                              std::string("package demo;\n\n") + c.import +
                                  "\npublic class Calls {\n"
                                  "  public static String check(String s) {\n    " +
                                  c.call +
                                  "\n    return s;\n  }\n\n"
                                  "  public static int sign(int x) {\n    return x > 0 ? 1 : 0;\n  }\n}\n");
    // Asserted rather than expected, since the next check reads the first element.
    ASSERT_EQ(r.problems.size(), 1u) << ::testing::PrintToString(r.problems);
    // Both spellings must be reported under the full name, even where the source says only
    // Objects.hash.
    EXPECT_NE(r.problems[0].find("(unsupported) java.util.Objects.hash is not modelled"), std::string::npos)
        << r.problems[0];
    // The whole set is compared, so the test also fails if check keeps a symbol in spite of its
    // problem.
    EXPECT_EQ(r.symbols, std::set<std::string>{"demo/Calls//sign"});
  }
}

// A qualified name of a modelled type in a body reaches the type through its
// packages: the method keeps its symbol.
TEST(JavaAdapter, QualifiedLibraryTypeInABody) {
  // There is no import, so java.lang.Math must be read as packages and a type, not as field
  // accesses on a variable named java.
  auto r = symbolsOfOneFile(
      "Qualified.java",
      "package demo;\n\npublic class Qualified {\n"
      "  public static int larger(int a, int b) {\n    return java.lang.Math.max(a, b);\n  }\n}\n");
  EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(r.problems);
  EXPECT_EQ(r.symbols, std::set<std::string>{"demo/Qualified//larger"});
}

#ifdef QUILLMARK_JAVA_JDK_DECLARATIONS
// With the JDK's declarations, an import of a type of every declared package
// resolves: the one method of the file gets its symbol.
TEST(JavaAdapter, ImportsOfEveryDeclaredJdkPackageResolve) {
  const char* imports[] = {
      "java.lang.Runnable", "java.lang.reflect.Method", "java.util.HashMap", "java.util.function.Function",
      "java.util.concurrent.Callable", "java.util.stream.Stream", "java.util.regex.Pattern", "java.io.Serializable",
      "java.nio.ByteBuffer", "java.nio.file.Path", "java.nio.charset.Charset", "java.math.BigInteger",
      "java.text.DecimalFormat", "java.time.Duration", "java.net.URI", "java.security.MessageDigest",
      "java.util.logging.Logger", "java.sql.Connection", "java.beans.PropertyChangeListener",
      // The javax packages of java.base.
      "javax.crypto.Mac", "javax.crypto.spec.SecretKeySpec", "javax.net.ssl.SSLContext", "javax.security.auth.Subject",
      // Types whose declarations name the generic Enum
      // or inherit a default method of Map.
      "java.util.EnumMap", "java.util.EnumSet", "java.util.TreeMap", "java.util.WeakHashMap",
      "java.util.IdentityHashMap", "java.util.jar.Attributes"};
  std::string source = "package demo;\n\n";
  for (const char* i : imports) source += std::string("import ") + i + ";\n";
  // The bodies use none of the imported types, so the imports are tested by themselves. The method
  // same adds a type parameter whose bound refers back to itself.
  source +=
      "\npublic class Imports {\n  public static int one(int x) {\n    return x + 1;\n  }\n\n"
      "  public static <E extends Enum<E>> E same(E e) {\n    return e;\n  }\n}\n";
  auto r = symbolsOfOneFile("Imports.java", source);
  EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(r.problems);
  EXPECT_EQ(r.symbols.count("demo/Imports//one"), 1u) << ::testing::PrintToString(r.symbols);
  // The source declares two methods, and nothing beyond them may give a symbol, such as the
  // constructor that Java adds by itself.
  EXPECT_EQ(r.symbols.size(), 2u) << ::testing::PrintToString(r.symbols);
}
#endif

// The declaration cache the build wrote from our model of the standard library.
TEST(JavaAdapter, StoredStandardLibraryCache) {
  auto dependency = language::Dependency(QUILLMARK_JAVA_STDLIB_CACHE_DIR, "java", "stdlib");
  ASSERT_EQ(dependency.err, nullptr) << base::ErrorText(dependency.err);
  ASSERT_NE(dependency.value, nullptr);
  // The names of the packages' declarations and of their members (the
  // classes' methods), all the way down.
  std::set<std::string> names;
  // A std::function and not auto, because the lambda passes itself on for the members of a
  // composed declaration and so needs a name it can capture.
  std::function<void(const model::ast::DeclarationPtr&)> collect = [&](const model::ast::DeclarationPtr& d) {
    names.insert(d->DeclarationName());
    // Other declarations have no members, so the descent ends there.
    if (auto composed = std::dynamic_pointer_cast<model::ast::DeclarationComposed>(d)) {
      composed->IterateDeclarations(collect);
    }
  };
  for (const auto& [path, package] : dependency.value->Packages) {
    if (package != nullptr) package->IterateDeclarations(collect);
  }
  auto declaresPrefix = [&](const std::string& prefix) {
    // Names are sorted, so those with the prefix stand together and begin at the first name not
    // less than it. Looking at that one name is enough.
    auto it = names.lower_bound(prefix);
    return it != names.end() && it->starts_with(prefix);
  };
  // Methods are sought by prefix because an overload suffix may follow the name, as in
  // java/lang/Math//floorMod!<digest>.
  for (const char* prefix : {"java/lang/String//substring", "java/lang/Integer//parseInt", "java/lang/Math//floorMod",
                             "java/util/Objects//equals", "quillmark/Quillmark//assume"}) {
    EXPECT_TRUE(declaresPrefix(prefix)) << prefix;
  }
  // Type names carry no suffix and must match exactly.
  for (const char* name : {"java/util/ArrayList", "java/lang/String", "java/lang/IllegalArgumentException"}) {
    EXPECT_TRUE(names.contains(name)) << name;
  }
}

}  // namespace
}  // namespace quillmark::language::java
