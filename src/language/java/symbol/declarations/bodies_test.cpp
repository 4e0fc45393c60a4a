// Phase 4 of the type declarations: the member loop with doubles for the
// member bodies (failing, asking to taint, succeeding), the constructor rule
// and the removal of members with their shim partners.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "model/analyze.h"
#include "model/ast/operators.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;
using testing::NewStruct;

// Drives the handlers for class, interface and enum bodies, for modifiers and for compilation unit
// signatures on a real transpiler whose member body handlers are replaced by doubles. A test
// builds a type with type(), method() and add(), plans results in fail_ or initializer_, runs a
// handler, then compares what is left in the type, the scope, the taint marks and ctx_.Problems.
// The doubles log the functions they are asked for in called_, so the order of the member loop can
// be checked too. SetUp() replaces the transpiler, so it must run before types are built, and
// tests with several scenarios call it again by hand.
class JavaBodiesTest : public ::testing::Test {
 protected:
  // Must clear what an earlier scenario of the same test left behind, because tests call it again
  // in mid-run. initializer_ is not reset here, so a test whose field has an initializer sets it
  // before running a handler.
  void SetUp() override {
    called_.clear();
    fail_.clear();
    ctx_.Problems.clear();
    auto made = newTranspiler("", "/tmp/project", std::make_shared<model::Project>());
    ASSERT_TRUE(made.ok());
    t_ = std::move(made.value);
    t_->Scope->MarkGlobal();
    // A new file object goes with each new transpiler. add() and type() register declarations
    // under this pointer, and the tests ask IsTaintedFile about the same pointer, so the two must
    // not drift apart.
    auto file = std::make_shared<model::AnalyzeFile>();
    file->File = std::make_shared<model::ProjectFile>();
    file->File->Path = "p/C.java";
    ctx_.AnalyzeFile = file;

    memberHandlers& m = t_->Handlers.Members;
    // Logs the call before looking up the planned result, so failing functions show up in called_
    // as well. The key is the short name: for "p/C//m2" both the log entry and the key into fail_
    // are "m2". A name without an entry gets a default bodyResult, which stands for success.
    m.MethodBody = [this](transpiler&, Context&, const mast::TypeStructPtr&, const mast::FunctionPtr& f) {
      called_.push_back(mast::FunctionName(f->Name));
      auto failure = fail_.find(mast::FunctionName(f->Name));
      return failure == fail_.end() ? bodyResult{} : failure->second;
    };
    // Constructors and initializers run through the same double as methods, so the three kinds
    // share one log and one table of planned results.
    m.ConstructorBody = m.InitializerBody = [this](transpiler& t, Context& ctx, const mast::FunctionPtr& f) {
      return m_MethodBody(t, ctx, f);
    };
    // Reports success whatever the field is, so an error seen in a field test comes from the
    // handler under test and not from this double.
    m.FieldBody = [this](transpiler&, Context&, const mast::TypeStructPtr&, const mast::VariablePtr& v) {
      v->DefaultValue = initializer_;
      return ErrorPtr();
    };
  }
  // Adapts the signature without a type to the one with a type. Passing nullptr is fine because
  // the double for MethodBody ignores that parameter. The handler is looked up at call time, so a
  // test that replaces MethodBody changes constructors and initializers too.
  bodyResult m_MethodBody(transpiler& t, Context& ctx, const mast::FunctionPtr& f) {
    return t.Handlers.Members.MethodBody(t, ctx, nullptr, f);
  }

  // A member registered as phase 3 leaves it: in the type, bound globally,
  // from the file of the context.
  void add(const mast::TypeStructPtr& type, const mast::DeclarationPtr& member,
           std::shared_ptr<const jast::Node> java = std::make_shared<jast::MethodDeclaration>()) {
    // A failed ASSERT leaves this helper and not the calling test, which then runs on with a
    // member that is missing from the scope and the maps.
    ASSERT_EQ(type->AddDeclaration(member), nullptr);
    t_->Scope->AddGlobalIfNotExists(member->DeclarationName(), member);
    // The kind of Java node matters to the handlers: methods use the default MethodDeclaration,
    // fields pass a VariableDeclarator that may hold an initializer, and implicit enum members
    // pass an ImplicitDeclaration.
    t_->Declarations[mast::NodePtr(member)] = std::move(java);
    t_->FileOfDeclaration[mast::NodePtr(member)] = ctx_.AnalyzeFile;
  }
  // Joins type and member name with "//", so method(cls, "m2") on "p/C" is bound as "p/C//m2", the
  // key the tests use with Scope->Get. A constructor is a function with the simple name of its
  // class and ModifierConstructor.
  mast::FunctionPtr method(const mast::TypeStructPtr& type, const std::string& name,
                           mast::Modifier modifier = mast::ModifierVisibilityPublic) {
    auto f = std::make_shared<mast::Function>();
    f->Name = type->Name + "//" + name;
    f->Modifier = modifier;
    add(type, f);
    return f;
  }
  // Records the file of the type, which the handlers need to mark the right file. Unlike add(), it
  // does not bind the name in the scope itself; the enum tests bind their enumeration separately.
  mast::TypeStructPtr type(const std::string& name, mast::Modifier modifier = mast::Modifier()) {
    auto s = NewStruct(name, modifier);
    t_->FileOfDeclaration[mast::NodePtr(s)] = ctx_.AnalyzeFile;
    return s;
  }
  // Keeps declaration order, so comparing the result checks the order of the remaining members as
  // well as their presence.
  static std::vector<std::string> Members(const mast::TypeStructPtr& type) {
    std::vector<std::string> out;
    for (const auto& d : type->Declarations) out.push_back(mast::FunctionName(d->DeclarationName()));
    return out;
  }
  // Cuts each problem to its first line, since an error text can run over several. Without a line
  // break find gives npos, and substr then keeps the whole text.
  std::vector<std::string> Problems() const {
    std::vector<std::string> out;
    for (const auto& p : ctx_.Problems) {
      std::string text = base::ErrorText(p);
      out.push_back(text.substr(0, text.find('\n')));
    }
    return out;
  }

  std::unique_ptr<transpiler> t_;
  Context ctx_;
  // Planned results by short function name, including any "!" suffix that is part of the name.
  std::map<std::string, bodyResult> fail_;
  std::vector<std::string> called_;
  // The translated value that the field double stores as DefaultValue, whatever the Java
  // initializer says.
  mast::ExpressionPtr initializer_;
};

TEST_F(JavaBodiesTest, AFailingMethodStaysDeclaredUnlessItsFileIsLeftOut) {
  // A method the translation cannot give a body stays a member with a body
  // that ends paths as unsupported, and gives no symbol; only a problem of
  // severity error (something the project lacks) removes it and marks its file.
  struct Case {
    std::string name;
    // The first value asks to taint the member, the second is the error. They are independent, as
    // the last case shows with a request to taint but no error.
    bodyResult failure;
    std::string problem;  // "" for none
    bool kept;
  };
  const std::vector<Case> cases = {
      {"unsupported",
       {true, errs::NewInternalError(errs::ErrUnsupportedASTNode)},
       "(unsupported) Internal error: unsupported AST node",
       true},
      {"internal",
       {true, errs::NewInternalError(errs::ErrUnknownNode)},
       "(internal) Internal error: unknown node",
       true},
      {"error",
       {true, std::make_shared<errs::Problem>(errs::ErrUnknownFunction, "", errs::ProblemSeverityError)},
       "(error)",
       false},
      {"taint without error", {true, nullptr}, "", true},
  };
  for (const auto& c : cases) {
    // Each case needs its own transpiler and file, because taint marks and scope bindings of the
    // previous case would otherwise change the result. In the first round this repeats the call
    // the framework has already made.
    SetUp();
    auto cls = type("p/C");
    method(cls, "C", mast::ModifierConstructor);
    // The failing m2 stands between two good methods to test the loop after a removal. With C, m1,
    // m2, m3 at 0 to 3, removing m2 moves m3 to index 2, and a loop that still stepped on to 3
    // would skip it.
    for (const char* name : {"m1", "m2", "m3"}) method(cls, name);
    fail_["m2"] = c.failure;
    EXPECT_EQ(handleClassDeclarationBodies(*t_, ctx_, cls), nullptr) << c.name;
    EXPECT_EQ(called_, (std::vector<std::string>{"C", "m1", "m2", "m3"})) << c.name;
    if (c.kept) {
      EXPECT_EQ(Members(cls), (std::vector<std::string>{"C", "m1", "m2", "m3"})) << c.name;
      auto m2 = std::dynamic_pointer_cast<mast::Function>(t_->Scope->Get("p/C//m2"));
      ASSERT_NE(m2, nullptr) << c.name;
      ASSERT_NE(m2->Body, nullptr) << c.name;
      // The body holds exactly one statement, the unsupported marker, so nothing of a
      // half-translated body is left in front of it.
      ASSERT_EQ(m2->Body->List.size(), 1U) << c.name;
      EXPECT_EQ(m2->Body->List[0]->KindId(), mast::NodeKind::Unsupported) << c.name;
      EXPECT_FALSE(t_->IsTaintedNode(m2)) << c.name;
    } else {
      EXPECT_EQ(Members(cls), (std::vector<std::string>{"C", "m1", "m3"})) << c.name;
      EXPECT_EQ(t_->Scope->Get("p/C//m2"), nullptr) << c.name;
    }
    if (c.problem.empty()) {
      EXPECT_TRUE(ctx_.Problems.empty()) << c.name;
    } else {
      ASSERT_EQ(Problems().size(), 1U) << c.name;
      // Searching backwards from position 0 can match only at the start, so this is a test for a
      // prefix.
      EXPECT_EQ(Problems()[0].rfind(c.problem, 0), 0U) << c.name << ": " << Problems()[0];
    }
    // The file mark goes together with removal: in the three cases where m2 stays, the file stays
    // unmarked.
    EXPECT_EQ(t_->IsTaintedFile(ctx_.AnalyzeFile), !c.kept) << c.name;
    // The type pushed for the loop has to be popped on the failing paths too, or the next type
    // would be handled as if nested in this one.
    EXPECT_TRUE(t_->TypeStack.empty());
    TearDown();
  }
}

TEST_F(JavaBodiesTest, AConcreteClassNeedsAConstructorLeft) {
  // A class whose only constructor is refused keeps it (with a body that ends
  // its paths), its members and its type, and its file is not marked.
  {
    SCOPED_TRACE("constructor refused");
    SetUp();
    auto cls = type("p/C");
    const std::string hash = "!d41d8cd98f00b204e9800998ecf8427e";
    method(cls, "C" + hash, mast::ModifierConstructor);
    method(cls, "@@constructor" + hash, mast::ModifierVisibilityPrivate);
    method(cls, "size");
    method(cls, "make", mast::ModifierStatic);
    // The key carries the suffix because the double looks up the full short name; a plain "C"
    // would match nothing and the constructor would succeed.
    fail_["C" + hash] = {true, errs::NewInternalError(errs::ErrUnsupportedASTNode)};
    EXPECT_EQ(handleClassDeclarationBodies(*t_, ctx_, cls), nullptr);
    EXPECT_EQ(Members(cls), (std::vector<std::string>{"C" + hash, "@@constructor" + hash, "size", "make"}));
    EXPECT_FALSE(t_->IsTaintedFile(ctx_.AnalyzeFile));
    // Only the constructor's own problem here: the instance method has no
    // symbol in this fixture; the workspace tests show its refusal line.
    EXPECT_EQ(Problems().size(), 1U) << ::testing::PrintToString(Problems());
    TearDown();
  }
  // A constructor that fails with an error leaves its class; the standard
  // library's own translation then fails the whole class.
  SetUp();
  // Has to follow SetUp(), which replaces the transpiler that carries the flag.
  t_->WholeClassChecks = true;
  auto whole = type("p/W");
  method(whole, "W", mast::ModifierConstructor);
  method(whole, "size");
  // Severity error is what gets the constructor removed; the unsupported error used in the first
  // part would leave it in place and the class would still have a constructor.
  fail_["W"] = {true, std::make_shared<errs::Problem>(errs::ErrUnknownFunction, "", errs::ProblemSeverityError)};
  ErrorPtr err = handleClassDeclarationBodies(*t_, ctx_, whole);
  EXPECT_TRUE(errs::ContainsError(err, errs::ErrNoSupportedConstructor));
  ASSERT_NE(model::AsAnalyzeProblem(err), nullptr);
  // The returned problem has its own severity, unsupported, although the constructor itself failed
  // with severity error.
  EXPECT_EQ(model::AsAnalyzeProblem(err)->Severity, errs::ProblemSeverityUnsupported);
  TearDown();
  SetUp();
  // An interface has no constructors and needs none.
  EXPECT_EQ(handleInterfaceDeclarationBodies(*t_, ctx_, type("p/I", mast::ModifierInterface)), nullptr);
  // The kind checks.
  EXPECT_TRUE(errs::ContainsError(handleClassDeclarationBodies(*t_, ctx_, type("p/J", mast::ModifierInterface)),
                                  errs::ErrUnexpectedInterface));
  EXPECT_TRUE(errs::ContainsError(handleInterfaceDeclarationBodies(*t_, ctx_, type("p/K")), errs::ErrNotAnInterface));
}

TEST_F(JavaBodiesTest, AnInterfaceFieldNeedsAnInitializer) {
  // interface I { int X; } fails; interface I { int X = 1; } is translated.
  for (bool withInitializer : {false, true}) {
    // Both rounds share one transpiler, and add() binds a name only if it is not there yet.
    // Separate type names keep "p/I0//X" and "p/I1//X" apart.
    auto iface = type(withInitializer ? "p/I1" : "p/I0", mast::ModifierInterface | mast::ModifierAbstract);
    auto x = testing::Field(iface->Name + "//X", mast::TypeInteger32);
    x->Modifier = mast::ModifierFinal | mast::ModifierStatic;
    auto declarator = std::make_shared<jast::VariableDeclarator>();
    // The Java declarator is the sole difference between the rounds that matters: initializer_ is
    // set in both, so the handler must judge by the syntax tree and not by what the double would
    // supply.
    if (withInitializer) declarator->Initializer = std::make_shared<jast::IntegerLiteralExpr>();
    add(iface, x, declarator);
    auto one = std::make_shared<mast::Literal>();
    one->Type = mast::TypeInteger32;
    one->Value = "1";
    initializer_ = one;
    ErrorPtr err = handleInterfaceDeclarationBodies(*t_, ctx_, iface);
    if (withInitializer) {
      EXPECT_EQ(err, nullptr) << base::ErrorText(err);
      // Compares pointers, so the field must hold the very literal the double stored and not a
      // rebuilt copy.
      EXPECT_EQ(x->DefaultValue, one);
    } else {
      EXPECT_TRUE(errs::ContainsError(err, errs::ErrMissingDefaultValueForFinalStaticMember)) << base::ErrorText(err);
    }
  }
}

TEST_F(JavaBodiesTest, MembersAfterACriticalInitializerAreRemoved) {
  // a = 1 / 0 folds with a critical problem: the members after it are
  // removed, each with a problem; the constructor rule is not applied.
  auto cls = type("p/C");
  auto a = testing::Field("a", mast::TypeInteger32);
  auto declarator = std::make_shared<jast::VariableDeclarator>();
  // Any expression will do here, as it only tells the handler that an initializer exists. The
  // value that gets folded is the division placed in initializer_ below.
  declarator->Initializer = std::make_shared<jast::IntegerLiteralExpr>();
  // Added first on purpose: the rule concerns the members that come after the field, here m and
  // the constructor C.
  add(cls, a, declarator);
  method(cls, "m");
  method(cls, "C", mast::ModifierConstructor);
  auto literal = [](const char* value) {
    auto l = std::make_shared<mast::Literal>();
    l->Type = mast::TypeInteger32;
    l->Value = value;
    return l;
  };
  auto division = std::make_shared<mast::ExpressionBinary>();
  division->Operator = mast::ExpressionBinaryOperatorKindFromString("/");
  division->X = literal("1");
  division->Y = literal("0");
  initializer_ = division;

  EXPECT_EQ(handleClassDeclarationBodies(*t_, ctx_, cls), nullptr);
  // Neither m nor C reached the body double, so they were dropped without an attempt to translate
  // them.
  EXPECT_TRUE(called_.empty());
  EXPECT_EQ(Members(cls), (std::vector<std::string>{"a"}));
  std::vector<std::string> problems = Problems();
  // One problem for the division itself and one each for m and C, in that order.
  ASSERT_EQ(problems.size(), 3U) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[1].find("member not translated"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("member not translated"), std::string::npos) << problems[2];
  // The field whose initializer fails is kept and stays unmarked; what it loses is the members
  // behind it.
  EXPECT_FALSE(t_->IsTaintedNode(mast::NodePtr(a)));
}

TEST_F(JavaBodiesTest, AnEnumMethodLeavesWithItsShim) {
  auto enumeration = std::make_shared<mast::TypeEnum>();
  enumeration->Name = "p/E";
  t_->Scope->AddGlobal("p/E", enumeration);
  auto companion = type("p/@@E");
  companion->Inherits.push_back(testing::PointerToClass("java/lang/Enum"));
  const std::string suffix = "!0123456789abcdef0123456789abcdef";
  // The shim stands in front of its method, so it has already been handled when the method fails.
  // Removing both takes out index 0 and 1 and moves k from 2 to 0, and the loop position has to go
  // back by two entries instead of one.
  method(companion, "@@m" + suffix);
  method(companion, "m" + suffix);
  method(companion, "k");
  method(companion, "E", mast::ModifierConstructor);
  // Something the project lacks removes the method with its shim.
  fail_["m" + suffix] = {true,
                         std::make_shared<errs::Problem>(errs::ErrUnknownFunction, "", errs::ProblemSeverityError)};

  EXPECT_EQ(handleEnumDeclarationBodies(*t_, ctx_, companion), nullptr);
  // The loop goes on with the member after "m".
  EXPECT_EQ(called_, (std::vector<std::string>{"@@m" + suffix, "m" + suffix, "k", "E"}));
  EXPECT_EQ(Members(companion), (std::vector<std::string>{"k", "E"}));
  EXPECT_EQ(t_->Scope->Get("p/@@E//@@m" + suffix), nullptr);
  EXPECT_TRUE(t_->IsTaintedFile(ctx_.AnalyzeFile));

  // Directly: the partner in front gives true; a missing partner fails.
  auto n = method(companion, "n");
  method(companion, "@@n");
  // Keeps a pointer to the shim, because the removal below takes it out of the list and its taint
  // mark is checked afterwards.
  auto shim = companion->Declarations[companion->Declarations.size() - 1];
  // The list is k, E, n, @@n at this point. The swap makes it k, E, @@n, n, so index 3 names the
  // method and its partner sits just before it at 2.
  std::swap(companion->Declarations[2], companion->Declarations[3]);
  auto [before, err] = removeTaintedDeclarationFromStruct(*t_, companion, 3);
  EXPECT_EQ(err, nullptr);
  // True tells a caller that walks by index that an entry before its position has gone too.
  EXPECT_TRUE(before);
  EXPECT_TRUE(t_->IsTaintedNode(mast::NodePtr(shim)));
  EXPECT_EQ(Members(companion), (std::vector<std::string>{"k", "E"}));
  // Lands at index 2 behind k and E, and has no "@@lonely" beside it, so the search for the
  // partner must fail.
  method(companion, "lonely");
  auto [_, missing] = removeTaintedDeclarationFromStruct(*t_, companion, 2);
  EXPECT_TRUE(errs::ContainsError(missing, errs::ErrMissingEnumCompanionFunction));
  (void)n;
}

TEST_F(JavaBodiesTest, ALocalClassIsSkipped) {
  auto local = type("p/C//@@local1", mast::ModifierLocal);
  method(local, "m");
  // A planned failure makes a visit visible: had the loop run, m would appear in called_.
  fail_["m"] = {true, errs::NewInternalError(errs::ErrUnsupportedASTNode)};
  EXPECT_EQ(handleClassDeclarationBodies(*t_, ctx_, local), nullptr);
  EXPECT_TRUE(called_.empty());
  EXPECT_EQ(Members(local), (std::vector<std::string>{"m"}));
}

TEST_F(JavaBodiesTest, ModifiersByRow) {
  using K = jast::ModifierKeyword;
  // A row holds the starting modifier, the keywords it accepts and a flag. For {Public, Final} the
  // start is package-private, public takes that away and adds no bit of its own, and final adds
  // its bit, so ModifierFinal alone is left.
  const modifierRow topClass{mast::ModifierVisibilityPackagePrivate, {K::Public, K::Final, K::Abstract}, true};
  const modifierRow nested{mast::ModifierVisibilityPackagePrivate,
                           {K::Public, K::Protected, K::Private, K::Static, K::Final, K::Abstract},
                           false};
  const modifierRow interfaceMethod{mast::ModifierAbstract, {K::Public, K::Static, K::Default, K::Private}, false};
  const modifierRow field{mast::ModifierVisibilityPackagePrivate, {K::Final, K::Volatile, K::Protected}, false};
  // Abstract with static is refused under this row, while the nested row accepts the same pair.
  const modifierRow method{
      mast::ModifierVisibilityPackagePrivate, {K::Public, K::Abstract, K::Static, K::Native, K::Final}, true};
  const mast::Modifier packagePrivate(mast::ModifierVisibilityPackagePrivate);
  const mast::Modifier publicCap(mast::ModifierVisibilityPublic);
  struct Case {
    std::vector<K> keywords;
    const modifierRow* row;
    // Zero is also a valid result, as for {Default} on an interface method, so failure is told by
    // wantErr and not by this value.
    uint32_t want;  // without error
    ErrorPtr wantErr;
    // The widest visibility the result may have. Public, the default, narrows nothing; with
    // package-private, a public native method comes out as package-private and native.
    mast::Modifier cap = mast::Modifier(mast::ModifierVisibilityPublic);
    bool stubbing = false;
  };
  const std::vector<Case> cases = {
      {{K::Public, K::Final}, &topClass, mast::ModifierFinal, nullptr},
      {{K::Private}, &topClass, 0, errs::ErrIllegalModifier},  // private class X at top level
      {{K::Static}, &topClass, 0, errs::ErrIllegalModifier},   // static class X at top level
      {{K::Abstract, K::Static},
       &nested,
       mast::ModifierVisibilityPackagePrivate | mast::ModifierStatic | mast::ModifierAbstract,
       nullptr},  // abstract static class X: not rejected in this row
      {{K::Abstract, K::Static}, &method, 0, errs::ErrModifierCantBeAbstractAndStatic},
      {{K::Abstract, K::Final}, &nested, 0, errs::ErrModifierCantBeAbstractAndFinal},
      {{K::Final, K::Volatile}, &field, 0, errs::ErrModifierCantBeFinalAndVolatile},
      {{K::Protected}, &field, 1u | 16384u, nullptr},
      {{K::Synchronized}, &field, mast::ModifierVisibilityPackagePrivate, nullptr},
      {{K::Transitive}, &nested, 0, errs::ErrIllegalModifier},
      // static drops the default abstract, default does too.
      {{K::Static}, &interfaceMethod, mast::ModifierStatic, nullptr},
      {{K::Default}, &interfaceMethod, 0, nullptr},
      // A public member of a package-private class is package-private, but
      // not while stubbing.
      {{K::Public, K::Native},
       &method,
       mast::ModifierVisibilityPackagePrivate | mast::ModifierNative,
       nullptr,
       packagePrivate},
      {{K::Public}, &method, 0, nullptr, packagePrivate, true},
      {{K::Protected}, &field, 1u | 16384u, nullptr, publicCap},
  };
  for (const auto& c : cases) {
    std::vector<std::shared_ptr<jast::Modifier>> modifiers;
    for (K k : c.keywords) {
      auto m = std::make_shared<jast::Modifier>();
      m->Keyword = k;
      modifiers.push_back(m);
    }
    // The cases share one transpiler, so the flag is set for this call and put back right after
    // it, before an ASSERT can leave the test.
    t_->IsStubbing = c.stubbing;
    auto got = handleModifier(*t_, modifiers, *c.row, c.cap);
    t_->IsStubbing = false;
    ASSERT_EQ(!got.ok(), c.wantErr != nullptr) << ::testing::PrintToString(c.want);
    if (c.wantErr != nullptr) {
      EXPECT_TRUE(errs::ContainsError(got.err, c.wantErr)) << base::ErrorText(got.err);
      auto problem = std::dynamic_pointer_cast<const errs::Problem>(got.err);
      ASSERT_NE(problem, nullptr);
      // Severity error means that an illegal modifier is treated as a fault in the source and not
      // as an unsupported feature.
      EXPECT_EQ(problem->Severity, errs::ProblemSeverityError);
    } else {
      EXPECT_EQ(got.value.bits, c.want);
    }
  }
}

TEST_F(JavaBodiesTest, SignaturesOfDeclarationsTheParserRejects) {
  // Builds the nodes by hand, since these trees hold combinations that would not come out of
  // parsing.
  auto named = [](const std::string& name, bool isInterface) {
    auto d = std::make_shared<jast::ClassOrInterfaceDeclaration>();
    d->Name = std::make_shared<jast::SimpleName>();
    d->Name->Identifier = name;
    d->IsInterface = isInterface;
    return d;
  };
  auto init = named("Init", true);
  init->Members.push_back(std::make_shared<jast::InitializerDeclaration>());
  auto impl = named("Impl", true);
  impl->ImplementedTypes.push_back(std::make_shared<jast::ClassOrInterfaceType>());
  auto privateClass = named("X", false);
  privateClass->Modifiers.push_back(std::make_shared<jast::Modifier>());
  privateClass->Modifiers.back()->Keyword = jast::ModifierKeyword::Private;
  auto outer = named("Outer", true);
  auto bad = named("Bad", true);
  bad->Modifiers.push_back(std::make_shared<jast::Modifier>());
  bad->Modifiers.back()->Keyword = jast::ModifierKeyword::Private;
  // Bad is legal as a nested type apart from its private keyword, so the problem arises inside
  // Outer and tests how a failing member affects the enclosing type.
  outer->Members.push_back(bad);
  auto unit = std::make_shared<jast::CompilationUnit>();
  // The order here fixes the order of the problems checked below: Init, Impl, X, Bad within Outer,
  // and the record.
  unit->Types = {init, impl, privateClass, outer, std::make_shared<jast::RecordDeclaration>()};

  // The call returns no error although five declarations fail: each failure is recorded in ctx_
  // and the next type is still handled.
  ASSERT_EQ(handleCompilationUnitSignature(*t_, ctx_, unit), nullptr);
  std::vector<std::string> problems = Problems();
  ASSERT_EQ(problems.size(), 5U) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("initializers are not allowed in interfaces"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("unsupported AST node"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("(error) Internal error: illegal modifier"), std::string::npos) << problems[2];
  EXPECT_NE(problems[3].find("(error) Internal error: illegal modifier"), std::string::npos) << problems[3];
  EXPECT_NE(problems[4].find("unsupported AST node"), std::string::npos) << problems[4];
  // Init is declared without its initializer; Outer is bound but missing
  // from its file's list, as its nested interface failed.
  std::vector<std::string> listed;
  for (const auto& d : t_->FileDeclarations[ctx_.AnalyzeFile]->Declarations) listed.push_back(d->DeclarationName());
  EXPECT_EQ(listed, (std::vector<std::string>{"Init"}));
  EXPECT_NE(t_->Scope->Get("Outer"), nullptr);
  // Impl and X were refused before they were bound, in contrast to Outer, whose own declaration
  // was fine.
  EXPECT_EQ(t_->Scope->Get("Impl"), nullptr);
  EXPECT_EQ(t_->Scope->Get("X"), nullptr);
  EXPECT_TRUE(t_->TypeStack.empty());
  // The visibility stack must be level with the type stack even when a nested type fails halfway,
  // or later types would be capped by a class already left.
  EXPECT_TRUE(t_->MaxVisibilityStack.empty());
}

TEST_F(JavaBodiesTest, ImplicitEnumMethodsGetTheirBodies) {
  auto enumeration = std::make_shared<mast::TypeEnum>();
  enumeration->Name = "p/E";
  t_->Scope->AddGlobal("p/E", enumeration);
  auto companion = type("p/@@E");
  companion->Inherits.push_back(testing::PointerToClass("java/lang/Enum"));
  std::map<std::string, mast::FunctionPtr> functions;
  const std::string suffix = "!0123456789abcdef0123456789abcdef";
  for (const std::string& name : std::vector<std::string>{"ordinal", "compareTo" + suffix, "equals" + suffix, "name",
                                                          "toString", "valueOf!", "other", "@@init_static"}) {
    auto f = std::make_shared<mast::Function>();
    f->Name = "p/@@E//" + name;
    f->Modifier = name == "@@init_static" ? mast::Modifier(mast::ModifierStatic | mast::ModifierInitializer)
                                          : mast::Modifier(mast::ModifierVisibilityPrivate);
    add(companion, f, std::make_shared<jast::ImplicitDeclaration>());
    // Drops the part from "!" on, so "compareTo!..." is found as "compareTo" and "valueOf!" as
    // "valueOf". A name without "!" gives npos and is kept whole.
    functions[name.substr(0, name.find('!'))] = f;
  }
  // The static initializer already holds a statement of its own.
  method(companion, "E", mast::ModifierConstructor);
  // Filled before the handler runs, to show that the generated statements are added to an existing
  // body and do not replace it.
  functions["@@init_static"]->Body = std::make_shared<mast::StatementBlock>();
  functions["@@init_static"]->Body->List.push_back(std::make_shared<mast::StatementReturn>());
  std::vector<std::string> asked;
  // Returns a single return statement that names the requested method, so a printed body reveals
  // which request produced it.
  t_->Handlers.Members.EnumMethodStatements =
      [&](transpiler&, Context&, const std::string& simpleName, const std::shared_ptr<mast::TypeEnum>& e,
          const mast::TypeStructPtr& c) -> base::Result<mast::NodeList<mast::Statement>> {
    EXPECT_EQ(e, enumeration);
    EXPECT_EQ(c, companion);
    asked.push_back(simpleName);
    mast::NodeList<mast::Statement> statements;
    auto marker = std::make_shared<mast::Identifier>();
    marker->Name = simpleName;
    auto ret = std::make_shared<mast::StatementReturn>();
    ret->Returns.push_back(marker);
    statements.push_back(ret);
    return statements;
  };

  ASSERT_EQ(handleEnumDeclarationBodies(*t_, ctx_, companion), nullptr) << ::testing::PrintToString(Problems());
  // Gives "none" for a function without a body, which keeps it distinct from an empty block,
  // printed as an empty string.
  auto body = [&](const std::string& name) {
    const auto& f = functions[name];
    if (f->Body == nullptr) return std::string("none");
    std::string out;
    for (const auto& statement : f->Body->List) out += statement->String() + ";";
    return out;
  };
  // The ordinal is read through the Enum base of the object, first for this and then for the
  // parameter o; compareTo subtracts one from the other and equals uses "==".
  const std::string thisOrdinal = "select(select(this, @java/lang/Enum), ordinal)";
  const std::string otherOrdinal = "select(select(o, @java/lang/Enum), ordinal)";
  EXPECT_NE(body("ordinal").find(thisOrdinal), std::string::npos) << body("ordinal");
  EXPECT_NE(body("compareTo").find("-"), std::string::npos) << body("compareTo");
  EXPECT_NE(body("compareTo").find(otherOrdinal), std::string::npos) << body("compareTo");
  EXPECT_NE(body("equals").find("=="), std::string::npos) << body("equals");
  // toString gets the same statements as name, because the handler requests them under "name" for
  // both.
  EXPECT_EQ(body("name"), body("toString"));
  // An implicit member with a name the handler does not know is left without a body, and the run
  // still succeeds.
  EXPECT_EQ(body("other"), "none");
  // The constants first, then what the initializer held.
  EXPECT_EQ(functions["@@init_static"]->Body->List.size(), 2U);
  EXPECT_NE(body("@@init_static").find("@@init_static"), std::string::npos) << body("@@init_static");
  // The requests follow declaration order, with the second "name" coming from toString. ordinal,
  // compareTo and equals are absent, as the handler builds those bodies without asking.
  EXPECT_EQ(asked, (std::vector<std::string>{"name", "name", "valueOf", "@@init_static"}));
}

}  // namespace
}  // namespace quillmark::language::java::symbol
