// Statements and expressions through the whole translation: fixture
// projects of testdata/statements parsed by the built FrontendJava.jar and
// translated with the real handlers; every analysable function's body and
// coverage tree against golden texts.
#include "language/java/symbol/statements/statements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "base/golden_test.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/body_dump_test.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/temp_dir_test.h"
#include "model/ast/builders.h"
#include "model/ast/location/coverage.h"
#include "model/ast/names.h"
#include "model/symbol.h"

namespace quillmark::language::java::symbol {
namespace {

using language::testing::TempDir;

const std::string kTestdata = QUILLMARK_SYMBOL_TESTDATA;

// A function of the fixture library: name with the mangling of its
// parameters, a receiver for an instance method.
mast::FunctionPtr LibraryFunction(const std::string& type, const std::string& name, mast::Modifier modifier,
                                  const std::vector<mast::TypePtr>& parameters, const mast::TypePtr& result,
                                  bool instance) {
  auto f = std::make_shared<mast::Function>();
  std::string mangling;
  for (const auto& p : parameters) mangling += p->String();
  f->Name = type + "//" + name + "!" + mast::ManglingHash(mangling);
  f->Modifier = modifier;
  if (instance) f->Receiver = testing::Field("this", testing::PointerToClass(type));
  for (size_t i = 0; i < parameters.size(); ++i)
    f->Parameters.push_back(testing::Field("p" + std::to_string(i), parameters[i]));
  if (result != nullptr) f->Returns.push_back(testing::Field("", result));
  return f;
}

// The fixture java/lang with AssertionError (two constructors), Math.abs,
// String.length, and the generic interface java/util/List<E> with get.
std::shared_ptr<mast::Dependency> Library() {
  auto library = std::make_shared<mast::Dependency>();
  library->Packages = testing::JavaLangFixture();
  auto add = [&](const mast::DeclarationPtr& d, const std::string& name) { library->Packages.AddDeclaration(name, d); };
  const auto object = testing::PointerToClass("java/lang/Object");
  auto error = testing::NewStruct("java/lang/AssertionError");
  add(error, error->Name);
  for (const auto& parameters : {std::vector<mast::TypePtr>{}, std::vector<mast::TypePtr>{object}}) {
    auto c = LibraryFunction(error->Name, "AssertionError", mast::ModifierConstructor, parameters,
                             testing::PointerToClass(error->Name), false);
    c->Body = std::make_shared<mast::StatementBlock>();
    add(c, c->Name);
  }
  add(testing::NewStruct("java/lang/Math"), "java/lang/Math");
  auto abs = LibraryFunction("java/lang/Math", "abs", mast::ModifierStatic, {mast::TypeInteger32}, mast::TypeInteger32,
                             false);
  add(abs, abs->Name);
  auto string = LibraryFunction("java/lang/String", "String", mast::ModifierConstructor, {mast::TypeString32WithUCS2},
                                testing::PointerToClass("java/lang/String"), false);
  string->Body = std::make_shared<mast::StatementBlock>();
  add(string, string->Name);
  auto length = LibraryFunction("java/lang/String", "length", mast::Modifier(), {}, mast::TypeInteger32, true);
  add(length, length->Name);
  // The shadow constructor of java/lang/Object, which every constructor
  // calls.
  auto shadow = LibraryFunction("java/lang/Object", "@@constructor", mast::ModifierImplicit, {}, object, true);
  shadow->Body = std::make_shared<mast::StatementBlock>();
  auto returning = std::make_shared<mast::StatementReturn>();
  returning->Returns.push_back(mast::NewIdentifier("this"));
  shadow->Body->List.push_back(returning);
  add(shadow, shadow->Name);
  (void)library->Packages.CreatePackageIfNotExists("java/util");
  auto list = testing::NewStruct("java/util/List", mast::ModifierInterface | mast::ModifierAbstract);
  auto e = std::make_shared<mast::TypeGenericParameter>();
  e->Name = "E";
  e->Extends = object;
  list->TypeParameters.push_back(e);
  add(list, list->Name);
  auto get = LibraryFunction(list->Name, "get", mast::Modifier(mast::ModifierAbstract), {mast::TypeInteger32},
                             testing::Reference("E"), true);
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = testing::Reference(list->Name);
  instance->TypeArguments.push_back(testing::Reference("E"));
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = instance;
  get->Receiver->Type = pointer;
  get->TypeParameters.push_back(e);
  add(get, get->Name);
  return library;
}

class JavaStatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto library = Library();
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), library), nullptr);
    // The functions and problems as the body phase leaves each type (before
    // the closing checks, which want constructors: but for the constructor
    // test, those keep no body here).
    phaseHandlers& h = handlers_.Phases;
    auto snapshot = [this](const phaseHandlers::kindHandler& real) {
      return [this, real](transpiler& t, Context& ctx, const mast::TypeStructPtr& ts) {
        ErrorPtr err = real(t, ctx, ts);
        Dump(t, ts);
        return err;
      };
    };
    h.ClassBodies = snapshot(h.ClassBodies);
    h.InterfaceBodies = snapshot(h.InterfaceBodies);
    constructors_ =
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).starts_with("Constructor");
    if (!constructors_) {
      handlers_.Members.ConstructorBody = [](transpiler&, Context&, const mast::FunctionPtr&) { return bodyResult{}; };
    }
  }

  // Every method of the type: its name, one line per body statement and its
  // coverage tree; then the problems so far.
  void Dump(transpiler& t, const mast::TypeStructPtr& ts) {
    std::ostringstream out;
    out << "type " << ts->Name << "\n";
    for (const auto& d : ts->Declarations) {
      auto f = std::dynamic_pointer_cast<mast::Function>(d);
      if (f == nullptr || f->Modifier.IsConstructor() || (!constructors_ && jast::IsShadowConstructor(*f))) continue;
      out << "func " << f->Name << (t.IsTaintedNode(mast::NodePtr(f)) ? " tainted" : "") << "\n";
      if (f->Body != nullptr) {
        for (const auto& statement : f->Body->List) out << "  " << statement->String() << "\n";
      }
      auto symbol = t.Symbols.Get(f);
      if (symbol != nullptr && symbol->Symbol != nullptr && symbol->Symbol->CoverageStructure != nullptr) {
        out << "  coverage ";
        testing::PrintCoverage(out, symbol->Symbol->CoverageStructure->Block);
        out << "\n";
      }
    }
    const auto& problems = t.Problems();
    for (size_t i = reported_; i < problems.size(); ++i)
      out << "problem " << testing::ProblemText(problems[i], 200) << "\n";
    reported_ = problems.size();
    dump_ += out.str();
  }

  // The dump of the fixture project's translation.
  std::string Translate(const std::string& fixture) {
    std::filesystem::copy(kTestdata + "/statements/" + fixture, dir_.path(), std::filesystem::copy_options::recursive);
    SymbolsAndPackagesResult r = symbol::Symbols(cache_.path(), dir_.path(), testing::NewLoadingProject(), false, handlers_);
    EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    return dump_;
  }

  void ExpectGolden(const std::string& fixture) {
    base::testing::ExpectGolden(kTestdata + "/statements/" + fixture + ".golden", Translate(fixture));
  }

  TempDir cache_;
  TempDir dir_;
  translationHandlers handlers_;
  std::string dump_;
  size_t reported_ = 0;
  // Whether constructors are translated and their shadow constructors shown.
  bool constructors_ = false;
};

TEST_F(JavaStatementsTest, Basics) { ExpectGolden("basics"); }

// Compound assignments (the refused shift ones), increments, shift masks,
// folded minimum, ?: with its checks, loops, labels, assert, instanceof.
TEST_F(JavaStatementsTest, Operators) { ExpectGolden("operators"); }

// Calls static and virtual, nil checks of receivers, generic receivers,
// variable arity, super, casts of this, inner classes and Outer.this.
TEST_F(JavaStatementsTest, Calls) { ExpectGolden("calls"); }

// this(...) and super(...) as the shadow constructor calls of the class or
// its parent (with the type arguments), return in a constructor.
TEST_F(JavaStatementsTest, Constructors) { ExpectGolden("constructors"); }

// A compound assignment evaluates its target's receiver once; a later
// declarator reads the variable an earlier one declared.
TEST_F(JavaStatementsTest, Mends) { ExpectGolden("mends"); }

}  // namespace
}  // namespace quillmark::language::java::symbol
