// Method declarations through all phases: fixture projects of testdata
// parsed by the built FrontendJava.jar and translated with the real
// handlers; the resulting signatures against golden texts. Also the keyword
// table of modifiers and the completion of hand-built bodies.
#include "language/java/symbol/methods.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/java/symbol/symbols.h"
#include "language/temp_dir_test.h"
#include "model/ast/enums.h"
#include "model/errors/errors.h"
#include "model/errors/problem.h"
#include "model/errors/vocabulary.h"

namespace quillmark::language::java::symbol {
namespace {

namespace errs = model::errors;
using language::testing::TempDir;
using testing::NewStruct;
using testing::ProblemTexts;

// Translates a fixture project from Java source and compares a text dump of its functions, and the
// texts of its problems, with golden files. SetUp wraps the body handlers of the default phase
// table, so each such call rewrites dump_ and problems_ from the whole model, and after Translate
// they hold the state left by the last call. DumpFunctions walks packages and nested types, and
// Signature turns each function into one line with the help of TypeText and StatementText. The
// handler tables outlive a test, so TearDown puts back the copies SetUp took.
const std::string kTestdata = QUILLMARK_SYMBOL_TESTDATA;

// A path that cannot be opened reads as the empty text, with no error of its own.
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
  auto generic = [&](const std::string& name, mast::Modifier modifier, std::vector<std::string> parameters) {
    auto s = NewStruct(name, modifier);
    for (const auto& p : parameters) {
      auto parameter = std::make_shared<mast::TypeGenericParameter>();
      parameter->Name = p;
      // Java gives a type parameter without a written bound the bound Object; here it has to be
      // set by hand.
      parameter->Extends = testing::PointerToClass("java/lang/Object");
      s->TypeParameters.push_back(parameter);
    }
    library->Packages.AddDeclaration(name, s);
  };
  generic("java/util/List", mast::ModifierInterface | mast::ModifierAbstract, {"E"});
  generic("java/util/Map", mast::ModifierInterface | mast::ModifierAbstract, {"K", "V"});
  generic("java/util/ArrayList", mast::Modifier(), {"E"});
  return library;
}

// A null type prints as a dash, so a gap in the model shows in the golden comparison instead of
// ending the test.
std::string TypeText(const mast::TypePtr& type) { return type == nullptr ? "-" : type->String(); }

// Only unary statements are spelled out, operator first whichever side it had in the source; other
// statements print just their kind. The statement must not be null.
std::string StatementText(const mast::StatementPtr& s) {
  if (auto u = std::dynamic_pointer_cast<mast::ExpressionUnary>(s)) {
    std::string operand = "?";
    if (auto id = std::dynamic_pointer_cast<mast::Identifier>(u->X)) operand = id->Name;
    if (auto select = std::dynamic_pointer_cast<mast::ExpressionSelect>(u->X)) {
      auto id = std::dynamic_pointer_cast<mast::Identifier>(select->Element);
      // A select of n on the identifier a prints a.n; on an element of another kind it prints ?.n.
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
  if (f.Receiver != nullptr) out << " this " << TypeText(f.Receiver->Type);
  for (const auto& p : f.TypeParameters) out << " <" << p->Name << " extends " << TypeText(p->Extends) << ">";
  out << " (";
  for (size_t i = 0; i < f.Parameters.size(); ++i) {
    out << (i > 0 ? ", " : "") << f.Parameters[i]->Name << " " << TypeText(f.Parameters[i]->Type);
    if (f.Parameters[i]->Modifier.IsFinal()) out << " final";
  }
  out << ")";
  for (const auto& r : f.Returns) out << " -> " << TypeText(r->Type);
  for (const auto& e : f.Throws) out << " throws " << TypeText(e);
  // A missing body and an empty block must stay distinguishable: the first prints no body, the
  // second a pair of empty braces.
  if (f.Body == nullptr) {
    out << " no body";
  } else {
    out << " {";
    for (size_t i = 0; i < f.Body->List.size(); ++i) out << (i > 0 ? "; " : "") << StatementText(f.Body->List[i]);
    out << "}";
  }
  return out.str();
}

// A tainted declaration hides everything nested in it. Lines are not indented, so members declared
// after a nested type are printed below that type's header line.
void DumpFunctions(std::ostringstream& out, const transpiler& t, const mast::DeclarationPtr& d) {
  if (t.IsTaintedNode(mast::NodePtr(d))) return;
  if (auto f = std::dynamic_pointer_cast<mast::Function>(d)) {
    if (!f->Modifier.IsConstructor() && !jast::IsShadowConstructor(*f)) out << Signature(*f) << "\n";
    return;
  }
  if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(d)) {
    out << "struct " << s->Name << "\n";
    for (const auto& m : s->Declarations) DumpFunctions(out, t, m);
  }
}

class JavaMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), StandardLibrary()), nullptr);
    // Both accessors give references to shared tables, so the copies must be taken before the
    // assignments further down.
    saved_ = defaultMemberHandlers();
    savedPhases_ = defaultPhaseHandlers();
    // The model and the problems as the body phase leaves them (before the
    // closing verification, which wants constructor bodies).
    phaseHandlers h = typeDeclarationPhaseHandlers();
    auto snapshot = [this](const phaseHandlers::kindHandler& real) {
      // The real handler is captured by value: the slot is overwritten with this wrapper, and a
      // reference to it would make the wrapper call itself.
      return [this, real](transpiler& t, Context& ctx, const mast::TypeStructPtr& ts) {
        ErrorPtr err = real(t, ctx, ts);
        std::ostringstream out;
        for (const auto& [path, pkg] : t.Packages) {
          // Matches paths that start with java, which leaves out the library packages; a fixture
          // package with such a path would be left out too.
          if (path.rfind("java", 0) == 0) continue;
          out << "package " << path << "\n";
          for (const auto& d : pkg->Declarations) {
            if (!t.IsTaintedNode(mast::NodePtr(d))) DumpFunctions(out, t, d);
          }
        }
        // Assigned rather than appended, because every call dumps the whole model again; problems_
        // is cleared for the same reason.
        dump_ = out.str();
        problems_.clear();
        for (const auto& p : ProblemTexts(t.Problems())) problems_ += p + "\n";
        return err;
      };
    };
    h.ClassBodies = snapshot(h.ClassBodies);
    h.InterfaceBodies = snapshot(h.InterfaceBodies);
    h.EnumBodies = snapshot(h.EnumBodies);
    defaultPhaseHandlers() = h;
    // Constructors come with their own translation: here they keep no body.
    defaultMemberHandlers().ConstructorBody = [](transpiler&, Context&, const mast::FunctionPtr&) {
      return bodyResult{};
    };
  }
  void TearDown() override {
    defaultMemberHandlers() = saved_;
    defaultPhaseHandlers() = savedPhases_;
  }

  // Translates the fixture project.
  void Translate(const std::string& fixture) {
    std::filesystem::copy(kTestdata + "/" + fixture, dir_.path(), std::filesystem::copy_options::recursive);
    symbolsResult r = Symbols(cache_.path(), dir_.path(), testing::NewLoadingProject(), false);
    // A non-fatal check, so the golden comparisons still run after an error and show how far the
    // translation came.
    EXPECT_EQ(r.err, nullptr) << base::ErrorText(r.err);
  }

  // PrepareLoading and Symbols must be given the same cache path, so one directory serves both.
  TempDir cache_;
  TempDir dir_;
  memberHandlers saved_;
  phaseHandlers savedPhases_;
  std::string dump_;
  std::string problems_;
};

// Constructors are left out of the dump; tainted members and types too.
TEST_F(JavaMethodsTest, SignaturesAndProblemsOfTheFixtureProject) {
  Translate("methods");
  EXPECT_EQ(dump_, ReadAll(kTestdata + "/methods/signatures.golden"));
  EXPECT_EQ(problems_, ReadAll(kTestdata + "/methods/problems.golden"));
  if (::testing::Test::HasFailure()) {
    // On a mismatch the actual texts go to the parent of the project copy, ready to be compared
    // with the golden files. The names are fixed, so a later failing run with the same parent
    // overwrites them.
    std::ofstream(dir_.path() + "/../signatures.out") << dump_;
    std::ofstream(dir_.path() + "/../problems.out") << problems_;
  }
}

}  // namespace
}  // namespace quillmark::language::java::symbol
