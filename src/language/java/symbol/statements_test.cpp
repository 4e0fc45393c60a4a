// Statements and expressions through the whole translation: fixture
// projects of testdata/statements parsed by the built FrontendJava.jar and
// translated with the real handlers; every analysable function's body and
// coverage tree against golden texts.
#include "language/java/symbol/statements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "base/golden_test.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/body_dump_test.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/java/symbol/symbols.h"
#include "language/java/symbol/types.h"
#include "language/temp_dir_test.h"
#include "model/ast/location/coverage.h"
#include "model/symbol.h"

namespace quillmark::language::java::symbol {
namespace {

using language::testing::TempDir;

const std::string kTestdata = QUILLMARK_SYMBOL_TESTDATA;

using testing::PrintCoverage;
using testing::ProblemText;

class JavaStatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto library = std::make_shared<mast::Dependency>();
    library->Packages = testing::JavaLangFixture();
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), library), nullptr);
    saved_ = defaultMemberHandlers();
    savedPhases_ = defaultPhaseHandlers();
    // The functions and problems as the body phase leaves each type (before
    // the closing checks, which want constructors: those are translated
    // elsewhere and keep no body here).
    phaseHandlers h = typeDeclarationPhaseHandlers();
    auto snapshot = [this](const phaseHandlers::kindHandler& real) {
      return [this, real](transpiler& t, Context& ctx, const mast::TypeStructPtr& ts) {
        ErrorPtr err = real(t, ctx, ts);
        Dump(t, ts);
        return err;
      };
    };
    h.ClassBodies = snapshot(h.ClassBodies);
    h.InterfaceBodies = snapshot(h.InterfaceBodies);
    defaultPhaseHandlers() = h;
    defaultMemberHandlers().ConstructorBody = [](transpiler&, Context&, const mast::FunctionPtr&) {
      return bodyResult{};
    };
  }
  void TearDown() override {
    defaultMemberHandlers() = saved_;
    defaultPhaseHandlers() = savedPhases_;
  }

  // Every method of the type: its name, one line per body statement and its
  // coverage tree; then the problems so far.
  void Dump(transpiler& t, const mast::TypeStructPtr& ts) {
    std::ostringstream out;
    out << "type " << ts->Name << "\n";
    for (const auto& d : ts->Declarations) {
      auto f = std::dynamic_pointer_cast<mast::Function>(d);
      if (f == nullptr || f->Modifier.IsConstructor() || jast::IsShadowConstructor(*f)) continue;
      out << "func " << f->Name << (t.IsTaintedNode(mast::NodePtr(f)) ? " tainted" : "") << "\n";
      if (f->Body != nullptr) {
        for (const auto& statement : f->Body->List) out << "  " << statement->String() << "\n";
      }
      auto symbol = t.Symbols.Get(f);
      if (symbol != nullptr && symbol->Symbol != nullptr && symbol->Symbol->CoverageStructure != nullptr) {
        out << "  coverage ";
        PrintCoverage(out, symbol->Symbol->CoverageStructure->Block);
        out << "\n";
      }
    }
    for (const auto& p : t.Problems()) out << "problem " << ProblemText(p) << "\n";
    dump_ += out.str();
  }

  // The dump of the fixture project's translation.
  std::string Translate(const std::string& fixture) {
    std::filesystem::copy(kTestdata + "/statements/" + fixture, dir_.path(), std::filesystem::copy_options::recursive);
    symbolsResult r = symbol::Symbols(cache_.path(), dir_.path(), testing::NewLoadingProject(), false);
    EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    return dump_;
  }

  void ExpectGolden(const std::string& fixture) {
    base::testing::ExpectGolden(kTestdata + "/statements/" + fixture + ".golden", Translate(fixture));
  }

  TempDir cache_;
  TempDir dir_;
  memberHandlers saved_;
  phaseHandlers savedPhases_;
  std::string dump_;
};

TEST_F(JavaStatementsTest, Basics) { ExpectGolden("basics"); }

}  // namespace
}  // namespace quillmark::language::java::symbol
