// Loops, switches, exceptions and arrays through the whole translation:
// fixture projects of testdata/forms parsed by the built FrontendJava.jar and
// translated with the real handlers over a small standard library (the
// java/lang fixture with exceptions, Iterable and AutoCloseable, and the
// generic java/util types List, Iterator and Map); every method's body and
// coverage tree, and the problems, against golden texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/golden_test.h"
#include "language/java/ast/names.h"
#include "language/java/symbol/body_dump_test.h"
#include "language/java/symbol/declarations/types.h"
#include "language/java/symbol/forms_library_test.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/java/symbol/statements/statements.h"
#include "language/temp_dir_test.h"
#include "model/ast/location/coverage.h"
#include "model/ast/names.h"
#include "model/ast/types.h"
#include "model/symbol.h"

namespace quillmark::language::java::symbol {
namespace {

using language::testing::TempDir;
using testing::Library;

const std::string kTestdata = QUILLMARK_SYMBOL_TESTDATA;

using testing::PrintCoverage;
using testing::ProblemText;

class JavaFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), Library().build()), nullptr);
    handlers_.Phases.ClassBodies = [this](transpiler& t, Context& ctx, const mast::TypeStructPtr& ts) {
      ErrorPtr err = handleClassDeclarationBodies(t, ctx, ts);
      Dump(t, ts);
      return err;
    };
    // Constructors are translated elsewhere and keep no body here.
    handlers_.Members.ConstructorBody = [](transpiler&, Context&, const mast::FunctionPtr&) { return bodyResult{}; };
  }

  // Every written method of the class: one line per body statement and its
  // coverage tree.
  void Dump(transpiler& t, const mast::TypeStructPtr& ts) {
    std::ostringstream out;
    out << "type " << ts->Name << "\n";
    for (const auto& d : ts->Declarations) {
      auto f = std::dynamic_pointer_cast<mast::Function>(d);
      if (f == nullptr || f->Modifier.IsConstructor() || f->Modifier.IsImplicit() || jast::IsShadowConstructor(*f)) {
        continue;
      }
      out << "func " << f->Name << "\n";
      if (f->Body != nullptr) {
        for (const auto& statement : f->Body->List) {
          out << "  " << statement->String() << "\n";
          // The printed form leaves out the exception variable's type.
          if (auto node = std::dynamic_pointer_cast<mast::Try>(statement)) {
            for (const auto& c : node->Catch) {
              out << "  catch " << c->Exception->Name << " " << c->Exception->Type->String() << " ["
                  << c->Exception->Modifier.String() << "]\n";
            }
          }
        }
      }
      auto symbol = t.Symbols.Get(f);
      if (symbol != nullptr && symbol->Symbol != nullptr && symbol->Symbol->CoverageStructure != nullptr) {
        out << "  coverage ";
        testing::PrintCoverage(out, symbol->Symbol->CoverageStructure->Block);
        out << "\n";
      }
    }
    dump_ += out.str();
  }

  void ExpectGolden(const std::string& fixture) {
    std::filesystem::copy(kTestdata + "/forms/" + fixture, dir_.path(), std::filesystem::copy_options::recursive);
    SymbolsAndPackagesResult r = symbol::Symbols(cache_.path(), dir_.path(), testing::NewLoadingProject(), false, handlers_);
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    // Constructors keep no body here, which the closing check reports.
    for (const auto& p : r.problems) {
      const std::string text = testing::ProblemText(p);
      if (text.find("invalid AST with") == std::string::npos) dump_ += "problem " + text + "\n";
    }
    base::testing::ExpectGolden(kTestdata + "/forms/" + fixture + ".golden", dump_);
  }

  TempDir cache_;
  TempDir dir_;
  translationHandlers handlers_;
  std::string dump_;
};

TEST_F(JavaFormsTest, Arrays) { ExpectGolden("arrays"); }
TEST_F(JavaFormsTest, Exceptions) { ExpectGolden("exceptions"); }
TEST_F(JavaFormsTest, Loops) { ExpectGolden("loops"); }
TEST_F(JavaFormsTest, Switches) { ExpectGolden("switches"); }

}  // namespace
}  // namespace quillmark::language::java::symbol
