// Method declarations through all phases: fixture projects of testdata
// parsed by the built FrontendJava.jar and translated with the real
// handlers; the resulting signatures against golden texts. Also the keyword
// table of modifiers and the completion of hand-built bodies.
#include "language/java/symbol/declarations/methods.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/java/symbol/tables.h"
#include "language/temp_dir_test.h"
#include "model/ast/enums.h"
#include "model/ast/operators.h"
#include "model/ast/resolve.h"
#include "model/ast/temporary.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;
using language::testing::TempDir;
using testing::NewStruct;
using testing::ProblemTexts;

// The build passes the test data directory in as a macro; tests append a slash and the fixture
// name to it.
const std::string kTestdata = QUILLMARK_SYMBOL_TESTDATA;

// A file that cannot be opened reads as an empty string, so a missing golden file shows up as a
// text difference against a non-empty dump and not as an error of its own.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The fixture java/lang with the generic java/util types List<E>,
// Map<K, V> and ArrayList<E>.
std::shared_ptr<mast::Dependency> StandardLibrary() {
  auto library = std::make_shared<mast::Dependency>();
  library->Packages = testing::JavaLangFixture();
  (void)library->Packages.CreatePackageIfNotExists("java/util");
  // Builds one generic type and registers it under its full slash-separated name. Each type
  // parameter is bounded by a pointer to java/lang/Object, as an unbounded Java parameter would
  // be.
  auto generic = [&](const std::string& name, mast::Modifier modifier, std::vector<std::string> parameters) {
    auto s = NewStruct(name, modifier);
    for (const auto& p : parameters) {
      auto parameter = std::make_shared<mast::TypeGenericParameter>();
      parameter->Name = p;
      parameter->Extends = testing::PointerToClass("java/lang/Object");
      s->TypeParameters.push_back(parameter);
    }
    // The type is registered only once its parameter list is filled.
    library->Packages.AddDeclaration(name, s);
  };
  // Interfaces carry the interface and the abstract bit together; ArrayList below gets an empty
  // modifier and so counts as a plain class.
  generic("java/util/List", mast::ModifierInterface | mast::ModifierAbstract, {"E"});
  generic("java/util/Map", mast::ModifierInterface | mast::ModifierAbstract, {"K", "V"});
  generic("java/util/ArrayList", mast::Modifier(), {"E"});
  return library;
}

// A null type prints as "-", so a signature with an unresolved type still gives a comparable line
// and does not dereference null.
std::string TypeText(const mast::TypePtr& type) { return type == nullptr ? "-" : type->String(); }

// Unary statements print as operator text and operand, which makes nil marks readable: a mark on
// the identifier this gives "never_nil this", one on its outer field gives "never_nil
// this.@@outer". Other statements print only their kind name, such as "Call", so a difference
// inside them does not show in a dump.
std::string StatementText(const mast::StatementPtr& s) {
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(s)) {
    // The question mark stays for operands that are neither an identifier nor a selection.
    std::string operand = "?";
    if (auto id = std::dynamic_pointer_cast<mast::Identifier>(u->X)) operand = id->Name;
    if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(u->X)) {
      // Only one level of selection is spelled out; a selection on anything but an identifier
      // prints "?" before the dot.
      auto id = std::dynamic_pointer_cast<mast::Identifier>(select->Element);
      operand = (id != nullptr ? id->Name : "?") + "." + select->Selector;
    }
    return std::string(mast::Text(u->Operator)) + " " + operand;
  }
  return std::string(mast::KindName(s->KindId()));
}

// One line per function: name, modifier, receiver, type parameters,
// parameters, results, thrown types and body.
std::string Signature(const mast::Function& f) {
  std::ostringstream out;
  out << f.Name << " [" << f.Modifier.String() << "]";
  // The receiver appears only when set, so a line without " this " belongs to a static method, a
  // constructor or another function without receiver.
  if (f.Receiver != nullptr) out << " this " << TypeText(f.Receiver->Type);
  for (const auto& p : f.TypeParameters) out << " <" << p->Name << " extends " << TypeText(p->Extends) << ">";
  out << " (";
  for (size_t i = 0; i < f.Parameters.size(); ++i) {
    out << (i > 0 ? ", " : "") << f.Parameters[i]->Name << " " << TypeText(f.Parameters[i]->Type);
    if (f.Parameters[i]->Modifier.IsFinal()) out << " final";
  }
  out << ")";
  // A function without results prints no arrow.
  for (const auto& r : f.Returns) out << " -> " << TypeText(r->Type);
  for (const auto& e : f.Throws) out << " throws " << TypeText(e);
  // A null body and an empty one are kept apart: "no body" against "{}". Tests that compare only
  // the body cut the text at the first opening brace, so nothing printed before the body may
  // contain one.
  if (f.Body == nullptr) {
    out << " no body";
  } else {
    out << " {";
    for (size_t i = 0; i < f.Body->List.size(); ++i) out << (i > 0 ? "; " : "") << StatementText(f.Body->List[i]);
    out << "}";
  }
  return out.str();
}

// Walks a declaration recursively and prints functions and structs in the order the model holds
// them, so the golden texts fix that order too. A tainted struct hides everything inside it. Other
// declarations, such as fields and enums, leave no line.
void DumpFunctions(std::ostringstream& out, const transpiler& t, const mast::DeclarationPtr& d) {
  if (t.IsTaintedNode(mast::NodePtr(d))) return;
  if (auto f = std::dynamic_pointer_cast<mast::Function>(d)) {
    // Both the constructor modifier and the shadow constructor test are needed, since shadow
    // constructors are recognised by a separate check.
    if (!f->Modifier.IsConstructor() && !jast::IsShadowConstructor(*f)) out << Signature(*f) << "\n";
    return;
  }
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(d)) {
    out << "struct " << s->Name << "\n";
    for (const auto& m : s->Declarations) DumpFunctions(out, t, m);
  }
}

// An enum as its two model types (the companion inheriting java/lang/Enum,
// abstract so that it needs no constructor here), the companion's boxing
// function and the signatures of the enum's methods.
enumSignatureResult EnumWithMethods(transpiler& t, Context& ctx, const mast::DeclarationPtr& parent,
                                    const std::shared_ptr<jast::EnumDeclaration>& d) {
  enumSignatureResult r;
  r.enumeration = std::make_shared<mast::TypeEnum>();
  // The name is joined from parent and identifier: Color in package p becomes p/Color, and its
  // companion p/@@Color.
  r.enumeration->Name = mast::JoinDeclarationAndIdentifier(*parent, d->Name->Identifier);
  r.companion = NewStruct(jast::EnumCompanionName(r.enumeration->Name), mast::ModifierAbstract);
  r.companion->Inherits.push_back(testing::PointerToClass("java/lang/Enum"));
  // Both types need the same registration: a place in the parent, the file they come from and
  // their dependencies. A null result of AddDeclaration means success. The check is an EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  for (const auto& type : {mast::DeclarationPtr(r.enumeration), mast::DeclarationPtr(r.companion)}) {
    EXPECT_EQ(std::dynamic_pointer_cast<mast::DeclarationComposed>(parent)->AddDeclaration(type), nullptr);
    t.FileOfDeclaration[mast::NodePtr(type)] = ctx.AnalyzeFile;
    t.addDependencies(type, d, parent);
  }
  // The boxing function takes the enum value and returns a pointer to the companion. Its name is
  // given without the "!" and hash, which are present in the dumped signature after it has been
  // added as an implicit function.
  mast::Function box;
  box.Name = r.companion->Name + "//@@box";
  box.Modifier = mast::ModifierStatic;
  box.Parameters.push_back(testing::Field("@@value", testing::PointerToClass(r.enumeration->Name)));
  box.Returns.push_back(testing::Field("", testing::PointerToClass(r.companion->Name)));
  (void)addImplicitFunctionSignature(t, ctx, r.companion, box);
  // Only method members are translated; other kinds of members are passed over.
  for (const auto& member : d->Members) {
    if (auto m = std::dynamic_pointer_cast<jast::MethodDeclaration>(member)) {
      // The last argument is the visibility for methods that write none: st in the test below
      // comes out as package, while shade and hidden keep public and private.
      EXPECT_EQ(handleMethodDeclarationSignature(t, ctx, r.companion, m,
                                                 mast::Modifier(mast::ModifierVisibilityPackagePrivate)),
                nullptr);
    }
  }
  return r;
}

// Runs the whole translation on a project in a temporary directory and records model and problems
// along the way. Tests may replace entries of handlers_ first, then call Translate or Symbols
// once, then compare dump_ and problems_.
class JavaMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library must be in the cache before Symbols runs. As a fatal assertion in SetUp, a
    // failure here also keeps the test body from running.
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), StandardLibrary()), nullptr);
    // The model and the problems as the body phase leaves them (before the
    // closing verification, which wants constructor bodies).
    phaseHandlers& h = handlers_.Phases;
    // Wraps a phase handler so that a dump follows each call. The inner lambda holds its own copy
    // of the real handler; with a reference to the field, which is then overwritten by the
    // wrapper, it would call itself without end.
    auto snapshot = [this](const phaseHandlers::kindHandler& real) {
      return [this, real](transpiler& t, Context& ctx, const mast::TypeStructPtr& ts) {
        // The real handler runs first, so the dump already holds the bodies it made.
        ErrorPtr err = real(t, ctx, ts);
        std::ostringstream out;
        for (const auto& [path, pkg] : t.Packages) {
          // Leaves out the library: packages whose path begins with "java" are skipped, so a
          // fixture package must not begin that way if it is to appear.
          if (path.rfind("java", 0) == 0) continue;
          out << "package " << path << "\n";
          for (const auto& d : pkg->Declarations) {
            if (!t.IsTaintedNode(mast::NodePtr(d))) DumpFunctions(out, t, d);
          }
        }
        // The snapshot runs once for each type handled and replaces the earlier text, so the last
        // call decides what the tests see.
        dump_ = out.str();
        problems_.clear();
        for (const auto& p : ProblemTexts(t.Problems())) problems_ += p + "\n";
        // The handler's own result is passed on unchanged, so watching the phase does not alter
        // its outcome.
        return err;
      };
    };
    // All three kinds are wrapped because any of them may be the last to run in a project.
    h.ClassBodies = snapshot(h.ClassBodies);
    h.InterfaceBodies = snapshot(h.InterfaceBodies);
    h.EnumBodies = snapshot(h.EnumBodies);
    // Constructors come with their own translation: here they keep no body.
    handlers_.Members.ConstructorBody = [](transpiler&, Context&, const mast::FunctionPtr&) { return bodyResult{}; };
  }

  // Translates the fixture project.
  void Translate(const std::string& fixture) {
    // The fixture's content is copied into the temporary directory, so the translation works on a
    // copy and the test data stays as it is.
    std::filesystem::copy(kTestdata + "/" + fixture, dir_.path(), std::filesystem::copy_options::recursive);
    Symbols();
  }
  void Symbols() {
    // The qualifier is needed: the bare name would find this member function and not the one in
    // the namespace.
    SymbolsAndPackagesResult r = symbol::Symbols(cache_.path(), dir_.path(), testing::NewLoadingProject(), false, handlers_);
    EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  }

  // The library cache and the project live in separate directories, so neither is taken for part
  // of the other.
  TempDir cache_;
  TempDir dir_;
  translationHandlers handlers_;
  // Both texts stay empty until a wrapped body handler has run.
  std::string dump_;
  std::string problems_;
};

// Constructors are left out of the dump; tainted members and types too.
TEST_F(JavaMethodsTest, SignaturesAndProblemsOfTheFixtureProject) {
  Translate("methods");
  EXPECT_EQ(dump_, ReadAll(kTestdata + "/methods/signatures.golden"));
  EXPECT_EQ(problems_, ReadAll(kTestdata + "/methods/problems.golden"));
  // The two comparisons above do not stop the test, so both outputs are written if either differs.
  // They go beside the temporary directory and not into it, and can be compared with the golden
  // files or copied over them.
  if (::testing::Test::HasFailure()) {
    std::ofstream(dir_.path() + "/../signatures.out") << dump_;
    std::ofstream(dir_.path() + "/../problems.out") << problems_;
  }
}

// An instance method of an enum gets its forwarder in front of it in the
// companion; private and static methods get none. (The modifier text leaves
// out the shim bits.)
TEST_F(JavaMethodsTest, EnumMethodsGetForwarders) {
  // The handlers are replaced before Symbols is called, as it is given handlers_ for the whole
  // translation.
  handlers_.Members.EnumSignature = EnumWithMethods;
  // Only the written methods and their forwarders: the implicit enum members
  // (ordinal, name, compareTo, ...) have tests of their own.
  handlers_.Members.EnumCompanionBaseClass = [](transpiler&, Context&, const std::shared_ptr<mast::TypeEnum>&,
                                                const mast::TypeStructPtr&) { return ErrorPtr(); };
  // An empty list means that no statements are contributed here, and the dump holds just the
  // methods under test.
  handlers_.Members.EnumMethodStatements = [](transpiler&, Context&, const std::string&,
                                              const std::shared_ptr<mast::TypeEnum>&, const mast::TypeStructPtr&) {
    return base::Result<mast::NodeList<mast::Statement>>(mast::NodeList<mast::Statement>());
  };
  // One method for each case: shade is a public instance method and gets a forwarder, hidden is
  // private and st is static.
  language::testing::WriteAll(dir_.path() + "/p/Color.java",
                              "package p; enum Color { RED; public void shade(int x) {} "
                              "private void hidden() {} static void st() {} }");
  Symbols();
  const std::string hash = "!82a13d2b9378b45b5451d30242dc1218";  // of (int)
  // Shared by hidden and st, which both take no parameters.
  const std::string none = "!d41d8cd98f00b204e9800998ecf8427e";
  const std::string receiver = " this pointer(reference(p/@@Color))";
  // The order matters: the forwarder @@shade stands directly before shade. It takes the enum value
  // as an extra first parameter, marks it as never nil, declares a variable and makes a call. As a
  // static method, st has neither receiver nor mark. The problems are printed if the texts differ.
  EXPECT_EQ(dump_,
            "package p\n"
            "struct p/@@Color\n"
            "p/@@Color//@@box!" +
                std::string("125f5d44e25c214ecdf8540afbceb418") +
                " [public|static] (@@value pointer(reference(p/Color))) -> pointer(reference(p/@@Color)) {}\n"
                "p/@@Color//@@shade" +
                hash + " [public]" + receiver +
                " (@@value pointer(reference(p/Color)), x primitive(int, 32, false)) "
                "{never_nil @@value; StatementDeclaration; Call}\n"
                "p/@@Color//shade" +
                hash + " [implicit|public]" + receiver +
                " (x primitive(int, 32, false)) {never_nil this}\n"
                "p/@@Color//hidden" +
                none + " [private]" + receiver +
                " () {never_nil this}\n"
                "p/@@Color//st" +
                none + " [package|static] () {}\n")
      << problems_;
}

// Completion of hand-built bodies in a small model: java/lang/Object, a
// generic class C<A, B> with its constructor, a class K with an instance
// method m, and an inner class.
class JavaCompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
    ASSERT_TRUE(made.ok());
    t_ = std::move(made.value);
    t_->Scope->MarkGlobal();
    // Each type is entered twice: in the global scope, where the translator resolves it by name,
    // and in types_, where the tests fetch it.
    for (const auto& name : {"java/lang/Object", "p/K", "p/C", "p/K//In"}) {
      auto s = NewStruct(name);
      t_->Scope->AddGlobal(name, s);
      types_[name] = s;
    }
    // In is made an inner class by two entries: the outer type recorded here and the @@outer field
    // added next. The nil mark test expects a second mark, on this.@@outer, for its methods.
    t_->OuterTypeOfInnerClass[mast::TypePtr(types_["p/K//In"])] = types_["p/K"];
    ASSERT_EQ(types_["p/K//In"]->AddDeclaration(testing::Field("@@outer", testing::PointerToClass("p/K"))), nullptr);
    for (const auto& p : {"A", "B"}) {
      auto parameter = std::make_shared<mast::TypeGenericParameter>();
      parameter->Name = p;
      parameter->Extends = testing::PointerToClass("java/lang/Object");
      types_["p/C"]->TypeParameters.push_back(parameter);
    }
    constructor_ = std::make_shared<mast::Function>();
    constructor_->Name = "p/C//C!";
    constructor_->Modifier = mast::ModifierConstructor;
    // The constructor has the type parameters of its class, so a call to it can take arguments for
    // A and B.
    constructor_->TypeParameters = types_["p/C"]->TypeParameters;
    // Constructors return a pointer to the new object here, and have no receiver.
    constructor_->Returns.push_back(testing::Field("", testing::PointerToClass("p/C")));
    constructor_->Body = std::make_shared<mast::StatementBlock>();
    ASSERT_EQ(types_["p/C"]->AddDeclaration(constructor_), nullptr);
    t_->Scope->AddGlobal(constructor_->Name, constructor_);
    auto m = function("p/K//m!", mast::Modifier());
    // The receiver is what makes m an instance method; the helper function sets none.
    m->Receiver = testing::Field("this", testing::PointerToClass("p/K"));
    ASSERT_EQ(types_["p/K"]->AddDeclaration(m), nullptr);
    t_->Scope->AddGlobal(m->Name, m);
  }

  // Gives every function an empty body, so completion has something to add to. Tests for functions
  // without one reset it to null.
  static mast::FunctionPtr function(const std::string& name, mast::Modifier modifier) {
    auto f = std::make_shared<mast::Function>();
    f->Name = name;
    f->Modifier = modifier;
    f->Body = std::make_shared<mast::StatementBlock>();
    return f;
  }

  // The body's statements after completion inside type.
  std::string Complete(const std::string& type, const mast::FunctionPtr& f,
                       std::vector<std::string>* problems = nullptr) {
    // Puts the type on the translator's type stack until the end of this method. The name must be
    // one of those entered in SetUp: the map's index operator would add a null type for any other.
    TypeStackGuard guard(*t_, types_[type]);
    EXPECT_EQ(guard.err(), nullptr);
    // Bodies are completed inside the function's scope.
    EXPECT_EQ(f->ScopeVisit(*t_->Scope), nullptr);
    // Works on f in place, which is why the signature is read from f afterwards. ScopeVisit before
    // it and ScopeExit after it must stay paired.
    completedFunction done = completeFunctionAndVerify(*t_, f);
    f->ScopeExit(*t_->Scope);
    EXPECT_EQ(done.err, nullptr) << base::ErrorText(done.err);
    // Problems are handed out only on request; a caller who does not ask does not learn of them.
    if (problems != nullptr) *problems = ProblemTexts(done.problems);
    return Signature(*f);
  }

  static mast::ExpressionPtr Id(const std::string& name) {
    auto id = std::make_shared<mast::Identifier>();
    id->Name = name;
    return id;
  }

  std::unique_ptr<transpiler> t_;
  std::map<std::string, mast::TypeStructPtr> types_;
  mast::FunctionPtr constructor_;
};

TEST_F(JavaCompletionTest, NeverNilMarksOnlyForInstanceMethods) {
  const mast::Modifier none;
  struct Case {
    std::string type;
    std::string name;
    mast::Modifier modifier;
    bool receiver;
    std::string want;  // the body as Signature prints it
  };
  // A receiver alone does not earn a mark: the @@constructor and @@init cases have one and still
  // expect "{}". A method of the inner class gets two marks, first this and then its outer object.
  const std::vector<Case> cases = {
      {"p/K", "p/K//top!", none, true, "{never_nil this}"},
      {"p/K//In", "p/K//In//inner!", none, true, "{never_nil this; never_nil this.@@outer}"},
      {"p/K", "p/K//st!", mast::ModifierStatic, false, "{}"},
      {"p/K", "p/K//K!", mast::ModifierConstructor, false, "{}"},
      {"p/K", "p/K//@@constructor!", mast::ModifierImplicit | mast::ModifierVisibilityPrivate, true, "{}"},
      {"p/K", "p/K//@@init", mast::ModifierInitializer, true, "{}"},
  };
  for (const auto& c : cases) {
    auto f = function(c.name, c.modifier);
    if (c.receiver) f->Receiver = testing::Field("this", testing::PointerToClass(c.type));
    const std::string got = Complete(c.type, f);
    // Compares from the opening brace on. A function without body has no brace, and cutting at
    // that position would throw, so that case is tested apart below.
    EXPECT_EQ(got.substr(got.find('{')), c.want) << c.name;
  }
  // Without body nothing is marked.
  auto bodiless = function("p/K//abs!", mast::ModifierAbstract);
  bodiless->Receiver = testing::Field("this", testing::PointerToClass("p/K"));
  bodiless->Body = nullptr;
  EXPECT_NE(Complete("p/K", bodiless).find("no body"), std::string::npos);
}

TEST_F(JavaCompletionTest, DiamondConstructorCallsGetObjectArguments) {
  auto call = [&](bool diamond) {
    auto c = std::make_shared<mast::Call>();
    c->Function = Id(constructor_->Name);
    // Makes the argument list present but empty, as in C<>; without this the list is nil, as in a
    // plain C.
    if (diamond) c->TypeArguments.SetPresent();
    return c;
  };
  auto diamond = call(true);
  auto plain = call(false);
  auto written = call(false);
  written->TypeArguments.push_back(testing::PointerToClass("p/K"));
  written->TypeArguments.push_back(testing::PointerToClass("p/K"));
  auto f = function("p/K//make!", mast::ModifierStatic);
  // All three calls share one body, so a single pass must tell them apart.
  for (const auto& c : {diamond, plain, written}) f->Body->List.push_back(c);
  mast::NodePtr body = f->Body;
  ASSERT_EQ(inferBodyTypes(*t_, body), nullptr);
  // The two arguments stand for A and B. The fatal size check also keeps the loop below from
  // passing on an empty list.
  ASSERT_EQ(diamond->TypeArguments.size(), 2U);
  for (const auto& a : diamond->TypeArguments) EXPECT_EQ(TypeText(a), "pointer(reference(java/lang/Object))");
  EXPECT_TRUE(plain->TypeArguments.IsNil());
  EXPECT_EQ(TypeText(written->TypeArguments[0]), "pointer(reference(p/K))");
}

TEST_F(JavaCompletionTest, ReceiversMustBeNilChecked) {
  auto f = function("p/K//use!", mast::ModifierStatic);
  f->Parameters.push_back(testing::Field("k", testing::PointerToClass("p/K")));
  // Builds the call receiver.m!() on the given expression, so that the checked and unchecked
  // bodies differ only in their receiver.
  auto callOn = [&](mast::ExpressionPtr receiver) {
    auto select = std::make_shared<mast::ExpressionSelect>();
    select->Element = std::move(receiver);
    select->Selector = "m!";
    auto c = std::make_shared<mast::Call>();
    c->Function = select;
    return c;
  };
  // Binds the parameter k; the scope stays open for all the calls to ensureNotNil below and is
  // left at the end.
  ASSERT_EQ(f->ScopeVisit(*t_->Scope), nullptr);
  auto unchecked = f->Body;
  unchecked->List.push_back(callOn(Id("k")));
  mast::NodePtr body = unchecked;
  // A bare parameter may be nil, so inference refuses it as receiver.
  EXPECT_TRUE(errs::ContainsError(inferBodyTypes(*t_, body), ErrEnsureReceiversAreNotNil));

  ensuredReceiver wrapped = ensureNotNil(*t_, Id("k"));
  ASSERT_EQ(wrapped.err, nullptr);
  EXPECT_TRUE(wrapped.wrapped);
  auto checked = std::make_shared<mast::StatementBlock>();
  checked->List.push_back(callOn(wrapped.expression));
  body = checked;
  EXPECT_EQ(inferBodyTypes(*t_, body), nullptr);

  // Receivers that are never nil stay as they are; nil itself is refused.
  auto construction = std::make_shared<mast::Call>();
  construction->Function = Id(constructor_->Name);
  auto literal = std::make_shared<mast::Literal>();
  literal->Type = mast::TypeInteger32;
  literal->Value = "1";
  // The function is static and brings no this of its own, so one is added by hand for the
  // ThisIdentifier case.
  t_->Scope->Add("this", testing::Field("this", testing::PointerToClass("p/K")));
  for (const mast::ExpressionPtr& e : std::vector<mast::ExpressionPtr>{
           construction, literal, mast::InSlot(jast::ThisIdentifier), wrapped.expression}) {
    // The very same expression must come back, not an equal copy. The last of the four is the
    // already wrapped k, so a second call adds no second check.
    ensuredReceiver r = ensureNotNil(*t_, e);
    EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    EXPECT_FALSE(r.wrapped);
    EXPECT_EQ(r.expression, e);
  }
  EXPECT_TRUE(errs::ContainsError(ensureNotNil(*t_, mast::InSlot(mast::defaultNil)).err, errs::ErrUnexpectedNil));
  f->ScopeExit(*t_->Scope);
}

TEST_F(JavaCompletionTest, TheFoldedFunctionIsTakenOverInPlace) {
  auto f = function("p/K//three!", mast::ModifierStatic);
  f->Returns.push_back(testing::Field("", mast::TypeInteger32));
  auto literal = [](const char* value) {
    auto l = std::make_shared<mast::Literal>();
    l->Type = mast::TypeInteger32;
    l->Value = value;
    return l;
  };
  auto sum = std::make_shared<mast::ExpressionBinary>();
  sum->Operator = mast::ExpressionBinaryOperatorKindFromString("+");
  sum->X = literal("1");
  sum->Y = literal("2");
  auto ret = std::make_shared<mast::StatementReturn>();
  ret->Returns.push_back(sum);
  f->Body->List.push_back(ret);
  // Kept to show that the folded result is written into the existing object, since other parts of
  // a model may point to it.
  const mast::Function* identity = f.get();
  std::vector<std::string> problems;
  (void)Complete("p/K", f, &problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(f.get(), identity);
  // Read again from the body, because the folded statement need not be the node built above. Its
  // value, 1 + 2, must have become the literal 3.
  auto folded = std::dynamic_pointer_cast<mast::StatementReturn>(f->Body->List[0]);
  ASSERT_NE(folded, nullptr);
  auto value = std::dynamic_pointer_cast<mast::Literal>(folded->Returns[0]);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Value, "3");
}

// Code after an if whose branches both return is reported as "unreachable
// code", and the folded function is still taken over: the problem does not
// drop the function.
TEST_F(JavaCompletionTest, UnreachableCodeIsReturnedBesideTheFoldedBody) {
  auto f = function("p/K//early!", mast::ModifierStatic);
  f->Parameters.push_back(testing::Field("n", mast::TypeInteger32));
  f->Returns.push_back(testing::Field("", mast::TypeInteger32));
  auto integer = [](const char* value) { return mast::InSlot(mast::NewLiteralInteger(mast::TypeInteger32, value)); };
  auto returning = [](mast::ExpressionPtr value) {
    auto block = std::make_shared<mast::StatementBlock>();
    auto ret = std::make_shared<mast::StatementReturn>();
    ret->Returns.push_back(std::move(value));
    block->List.push_back(ret);
    return block;
  };
  auto binary = [](const char* op, mast::ExpressionPtr x, mast::ExpressionPtr y) {
    auto e = std::make_shared<mast::ExpressionBinary>();
    e->Operator = mast::ExpressionBinaryOperatorKindFromString(op);
    e->X = std::move(x);
    e->Y = std::move(y);
    return e;
  };
  auto branch = std::make_shared<mast::StatementIf>();
  // The condition depends on the parameter n and cannot be decided by folding; both branches
  // return, so nothing after the if is reached.
  branch->Condition = binary("==", Id("n"), integer("1"));
  branch->Body = returning(integer("4"));
  branch->Else = returning(integer("5"));
  f->Body->List.push_back(branch);
  auto after = returning(binary("+", integer("1"), integer("2")));
  // Only the return statement is taken out of the helper's block, so it follows the if directly.
  f->Body->List.push_back(after->List[0]);
  ASSERT_EQ(f->ScopeVisit(*t_->Scope), nullptr);  // binds n for the completion
  std::vector<std::string> problems;
  (void)Complete("p/K", f, &problems);
  f->ScopeExit(*t_->Scope);
  EXPECT_EQ(problems, std::vector<std::string>{": (critical) unreachable code"});
  // The problem has critical severity, and yet HasCriticalProblem does not count this text as
  // critical. That exception is what lets the function be kept.
  EXPECT_FALSE(errs::HasCriticalProblem(
      {std::make_shared<errs::Problem>(nullptr, "unreachable code", errs::ProblemSeverityCritical)}));
  // The unreachable return is reported but not removed: the body still has the if and the return,
  // and 1 + 2 in the latter is folded to 3.
  ASSERT_EQ(f->Body->List.size(), 2U);
  auto folded = std::dynamic_pointer_cast<mast::StatementReturn>(f->Body->List[1]);
  ASSERT_NE(folded, nullptr);
  auto value = std::dynamic_pointer_cast<mast::Literal>(folded->Returns[0]);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->Value, "3");
}

TEST_F(JavaCompletionTest, UnknownTypesFallBackOnlyWhileStubbing) {
  Context ctx;
  auto type = [](const std::string& name) {
    auto c = std::make_shared<jast::ClassOrInterfaceType>();
    c->Name = std::make_shared<jast::SimpleName>();
    c->Name->Identifier = name;
    return c;
  };
  // The last argument switches the fallback: with false an unknown name is an error, with true it
  // becomes java/lang/Object.
  auto missing = handleClassOrInterfaceResolveType(*t_, ctx, type("Missing"), false);
  EXPECT_TRUE(errs::ContainsError(missing.err, errs::ErrUnknownType));
  auto fallback = handleClassOrInterfaceResolveType(*t_, ctx, type("Missing"), true);
  ASSERT_TRUE(fallback.ok());
  EXPECT_EQ(TypeText(fallback.value), "reference(java/lang/Object)");
  // "string" is the primitive string whatever the scope holds.
  auto str = handleClassOrInterfaceResolveType(*t_, ctx, type("string"), false);
  ASSERT_TRUE(str.ok());
  EXPECT_EQ(str.value, mast::TypePtr(mast::TypeString32WithUCS2));
}

TEST_F(JavaCompletionTest, GenericUsesRawDiamondAndTooManyArguments) {
  Context ctx;
  // The short names C and K live in a scope of their own, in the way a source file would see them.
  t_->Scope->Push();
  t_->Scope->Add("C", types_["p/C"]);
  t_->Scope->Add("K", types_["p/K"]);
  // No value gives the raw C, zero gives the diamond C<>, and a number n gives C with n arguments
  // K.
  auto use = [](std::optional<size_t> arguments) {
    auto c = std::make_shared<jast::ClassOrInterfaceType>();
    c->Name = std::make_shared<jast::SimpleName>();
    c->Name->Identifier = "C";
    if (arguments.has_value()) {
      c->TypeArguments.emplace();
      for (size_t i = 0; i < *arguments; ++i) {
        auto k = std::make_shared<jast::ClassOrInterfaceType>();
        k->Name = std::make_shared<jast::SimpleName>();
        k->Name->Identifier = "K";
        c->TypeArguments->push_back(k);
      }
    }
    return c;
  };
  // Strips the pointer and returns the generic instance, or null on an error or another type, so
  // each caller must check for null before reading it.
  auto instanceOf = [&](const base::Result<mast::TypePtr>& r) {
    EXPECT_TRUE(r.ok()) << base::ErrorText(r.err);
    return r.ok() ? std::dynamic_pointer_cast<mast::TypeGenericInstance>(mast::ResolvePointer(r.value)) : nullptr;
  };
  auto raw = instanceOf(handleClassOrInterfaceResolveType(*t_, ctx, use(std::nullopt), false));
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(raw->IsRaw);
  // A raw use is filled up with Object for both parameters and keeps IsRaw set.
  ASSERT_EQ(raw->TypeArguments.size(), 2U);
  EXPECT_EQ(TypeText(raw->TypeArguments[1]), "pointer(reference(java/lang/Object))");
  auto diamond = instanceOf(handleClassOrInterfaceResolveType(*t_, ctx, use(0), false));
  ASSERT_NE(diamond, nullptr);
  // A diamond stays empty and is not raw: at this point its arguments are still open, whereas
  // inferBodyTypes fills them in for constructor calls.
  EXPECT_FALSE(diamond->IsRaw);
  EXPECT_TRUE(diamond->TypeArguments.empty());
  auto partial = instanceOf(handleClassOrInterfaceResolveType(*t_, ctx, use(1), false));
  ASSERT_NE(partial, nullptr);
  // With one of two arguments given, the first is kept and the missing second becomes Object.
  EXPECT_EQ(TypeText(partial->TypeArguments[0]), "pointer(reference(p/K))");
  EXPECT_EQ(TypeText(partial->TypeArguments[1]), "pointer(reference(java/lang/Object))");
  // Three arguments for two parameters are refused. The error is itself a problem of severity
  // error, not critical.
  auto tooMany = handleClassOrInterfaceResolveType(*t_, ctx, use(3), false);
  EXPECT_TRUE(errs::ContainsError(tooMany.err, ErrTooManyTypeArguments));
  auto problem = std::dynamic_pointer_cast<const errs::Problem>(tooMany.err);
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->Severity, errs::ProblemSeverityError);
  t_->Scope->Pop();
}

TEST_F(JavaCompletionTest, ImplicitReceiversNeedThis) {
  auto m = function("p/K//m!", mast::Modifier());
  // Without this in scope there is nothing to call m on, as in a static method.
  auto none = handleMethodCallReceiverExpression(*t_, m);
  EXPECT_TRUE(errs::ContainsError(none.err, errs::ErrUnknownIdentifier));
  t_->Scope->Push();
  t_->Scope->Add("this", testing::Field("this", testing::PointerToClass("p/K")));
  auto receiver = handleMethodCallReceiverExpression(*t_, m);
  // The scope is left before the fatal checks, which may end the test early.
  t_->Scope->Pop();
  ASSERT_TRUE(receiver.ok()) << base::ErrorText(receiver.err);
  auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(receiver.value);
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->Selector, "m!");
  auto self = std::dynamic_pointer_cast<mast::Identifier>(select->Element);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->Name, "this");
}

TEST_F(JavaCompletionTest, NativeBodiesComeFromTheTable) {
  Context ctx;
  // Builds a native function together with its Java declaration. The two are linked through
  // Declarations, where the body handler can find the source node; withBody gives that node a
  // block, which Java forbids for native methods.
  auto native = [&](const std::string& name, bool withBody) {
    auto f = function(name, mast::ModifierNative | mast::ModifierStatic);
    f->Body = nullptr;
    f->Parameters.push_back(testing::Field("i", mast::TypeInteger32));
    f->Returns.push_back(testing::Field("", mast::TypeString32WithUCS2));
    auto java = std::make_shared<jast::MethodDeclaration>();
    if (withBody) java->Body = std::make_shared<jast::BlockStmt>();
    t_->Declarations[mast::NodePtr(f)] = std::shared_ptr<const jast::Node>(java);
    return f;
  };
  // The type stays on the stack for all the body translations in this test.
  TypeStackGuard guard(*t_, types_["p/K"]);
  // With a table entry (under either mangling form) and without one.
  for (const std::string& name : {std::string("java/lang/Integer//toPrimitiveString!"),
                                  "java/lang/Integer//toPrimitiveString!" + std::string(32, 'a')}) {
    auto f = native(name, false);
    // The function comes in with a null body, and the handler sets it from the table. The name
    // ending in "!" and the one with 32 more characters must both find the entry.
    bodyResult r = handleMethodDeclarationBody(*t_, ctx, types_["p/K"], f);
    EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    EXPECT_FALSE(r.taint);
    ASSERT_NE(f->Body, nullptr);
    ASSERT_FALSE(f->Body->List.empty());
    EXPECT_EQ(f->Body->List[0]->KindId(), mast::NodeKind::StatementReturn) << name;
  }
  auto missing = native("p/K//other!", false);
  bodyResult r = handleMethodDeclarationBody(*t_, ctx, types_["p/K"], missing);
  EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  // A native method without an entry is no error: it gets a body with a single Unsupported
  // statement.
  EXPECT_EQ(Signature(*missing).substr(Signature(*missing).find('{')), "{Unsupported}");
  bodyResult withBody = handleMethodDeclarationBody(*t_, ctx, types_["p/K"], native("p/K//body!", true));
  // Here the error comes with a taint, unlike the missing entry above.
  EXPECT_TRUE(withBody.taint);
  EXPECT_TRUE(errs::ContainsError(withBody.err, errs::ErrNativeWithBody));
}

}  // namespace
}  // namespace quillmark::language::java::symbol
