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
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/java/symbol/statements.h"
#include "language/java/symbol/symbols.h"
#include "language/java/symbol/types.h"
#include "language/temp_dir_test.h"
#include "model/ast/location/coverage.h"
#include "model/ast/names.h"
#include "model/ast/types.h"
#include "model/symbol.h"

namespace quillmark::language::java::symbol {
namespace {

using language::testing::TempDir;
using testing::Field;
using testing::NewStruct;
using testing::PointerToClass;
using testing::Reference;

const std::string kTestdata = QUILLMARK_SYMBOL_TESTDATA;

mast::TypePtr instanceOf(const std::string& name, const std::vector<std::string>& arguments) {
  auto instance = std::make_shared<mast::TypeGenericInstance>();
  instance->Type = Reference(name);
  for (const auto& a : arguments) instance->TypeArguments.push_back(Reference(a));
  return instance;
}

mast::TypePtr pointerTo(mast::TypePtr type) {
  auto pointer = std::make_shared<mast::TypePointer>();
  pointer->Type = std::move(type);
  return pointer;
}

// The library's types are built as the type phase leaves translated ones:
// methods under their mangled names with their receiver, generic types'
// methods with the type's parameters.
class Library {
 public:
  Library() : library_(std::make_shared<mast::Dependency>()) {
    library_->Packages = testing::JavaLangFixture();
    (void)library_->Packages.CreatePackageIfNotExists("java/util");
  }

  std::shared_ptr<mast::TypeStruct> type(const std::string& name, mast::Modifier modifier,
                                         const std::vector<std::string>& parameters, mast::TypePtr parent) {
    std::shared_ptr<mast::TypeStruct> s;
    for (const auto& d : library_->Packages[name.substr(0, name.rfind('/'))]->Declarations) {
      if (d->DeclarationName() == name) s = std::dynamic_pointer_cast<mast::TypeStruct>(d);
    }
    if (s == nullptr) {
      s = NewStruct(name, modifier);
      library_->Packages.AddDeclaration(name, s);
    }
    for (const auto& p : parameters) {
      auto parameter = std::make_shared<mast::TypeGenericParameter>();
      parameter->Name = p;
      parameter->Extends = PointerToClass("java/lang/Object");
      s->TypeParameters.push_back(parameter);
    }
    if (parent != nullptr) s->Inherits.push_back(std::move(parent));
    return s;
  }

  void method(const std::shared_ptr<mast::TypeStruct>& owner, const std::string& simpleName,
              std::vector<mast::TypePtr> parameters, mast::TypePtr result) {
    auto f = std::make_shared<mast::Function>();
    std::string text;
    for (size_t i = 0; i < parameters.size(); ++i) {
      text += parameters[i]->String();
      f->Parameters.push_back(Field("p" + std::to_string(i), parameters[i]));
    }
    f->Name = owner->Name + "//" + simpleName + "!" + mast::ManglingHash(text);
    f->Modifier = owner->IsInterface() ? mast::Modifier(mast::ModifierAbstract) : mast::Modifier();
    std::vector<std::string> names;
    for (const auto& p : owner->TypeParameters) names.push_back(p->Name);
    mast::TypePtr receiver = names.empty() ? PointerToClass(owner->Name) : pointerTo(instanceOf(owner->Name, names));
    if (names.empty() && owner->IsInterface()) receiver = Reference(owner->Name);
    f->Receiver = Field("this", receiver);
    f->TypeParameters = owner->TypeParameters;
    if (result != nullptr) f->Returns.push_back(Field("", result));
    (void)owner->AddDeclaration(f);
  }

  std::shared_ptr<mast::Dependency> build() {
    const mast::Modifier interface = mast::ModifierInterface | mast::ModifierAbstract;
    auto object = PointerToClass("java/lang/Object");
    auto string = PointerToClass("java/lang/String");
    for (const auto& d : library_->Packages["java/lang"]->Declarations) {
      auto s = std::dynamic_pointer_cast<mast::TypeStruct>(d);
      if (s != nullptr && s->Name != "java/lang/Object" && s->Name != "java/lang/IllegalArgumentException") {
        s->Inherits.push_back(object);
      }
    }
    auto stringClass = type("java/lang/String", {}, {}, nullptr);
    method(stringClass, "equals", {object}, mast::TypeBoolean);
    // String literals become String objects through the first constructor;
    // an enum's name() copies its name with the second.
    for (const auto& parameter : {mast::TypePtr(mast::TypeString32WithUCS2), string}) {
      auto constructor = std::make_shared<mast::Function>();
      constructor->Name = "java/lang/String//String!" + mast::ManglingHash(parameter->String());
      constructor->Modifier = mast::ModifierConstructor;
      constructor->Parameters.push_back(Field("value", parameter));
      constructor->Returns.push_back(Field("", string));
      (void)stringClass->AddDeclaration(constructor);
    }
    auto throwable = type("java/lang/Throwable", {}, {}, object);
    method(throwable, "getMessage", {}, string);
    type("java/lang/Exception", {}, {}, PointerToClass("java/lang/Throwable"));
    type("java/lang/RuntimeException", {}, {}, PointerToClass("java/lang/Exception"));
    for (const auto& name : {"ArithmeticException", "NullPointerException", "IllegalArgumentException"}) {
      type(std::string("java/lang/") + name, {}, {}, PointerToClass("java/lang/RuntimeException"));
    }
    method(type("java/lang/AutoCloseable", interface, {}, nullptr), "close", {}, nullptr);
    auto iterator = type("java/util/Iterator", interface, {"E"}, nullptr);
    method(iterator, "hasNext", {}, mast::TypeBoolean);
    method(iterator, "next", {}, Reference("E"));
    auto iterable = type("java/lang/Iterable", interface, {"T"}, nullptr);
    method(iterable, "iterator", {}, pointerTo(instanceOf("java/util/Iterator", {"T"})));
    auto list = type("java/util/List", interface, {"E"}, pointerTo(instanceOf("java/lang/Iterable", {"E"})));
    method(list, "size", {}, mast::TypeInteger32);
    type("java/util/Map", interface, {"K", "V"}, nullptr);
    return library_;
  }

 private:
  std::shared_ptr<mast::Dependency> library_;
};

class JavaFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testing::PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), Library().build()), nullptr);
    saved_ = defaultMemberHandlers();
    savedPhases_ = defaultPhaseHandlers();
    phaseHandlers h = typeDeclarationPhaseHandlers();
    h.ClassBodies = [this, real = h.ClassBodies](transpiler& t, Context& ctx, const mast::TypeStructPtr& ts) {
      ErrorPtr err = real(t, ctx, ts);
      Dump(t, ts);
      return err;
    };
    defaultPhaseHandlers() = h;
    // Constructors are translated elsewhere and keep no body here.
    defaultMemberHandlers().ConstructorBody = [](transpiler&, Context&, const mast::FunctionPtr&) {
      return bodyResult{};
    };
  }
  void TearDown() override {
    defaultMemberHandlers() = saved_;
    defaultPhaseHandlers() = savedPhases_;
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
    symbolsResult r = symbol::Symbols(cache_.path(), dir_.path(), testing::NewLoadingProject(), false);
    ASSERT_EQ(r.err, nullptr) << base::ErrorText(r.err);
    // Constructors keep no body here, which the closing check reports.
    for (const auto& p : r.problems) {
      const std::string text = testing::ProblemText(p, 240);
      if (text.find("invalid AST with") == std::string::npos) dump_ += "problem " + text + "\n";
    }
    base::testing::ExpectGolden(kTestdata + "/forms/" + fixture + ".golden", dump_);
  }

  TempDir cache_;
  TempDir dir_;
  memberHandlers saved_;
  phaseHandlers savedPhases_;
  std::string dump_;
};

TEST_F(JavaFormsTest, Arrays) { ExpectGolden("arrays"); }
TEST_F(JavaFormsTest, Exceptions) { ExpectGolden("exceptions"); }
TEST_F(JavaFormsTest, Loops) { ExpectGolden("loops"); }
TEST_F(JavaFormsTest, Switches) { ExpectGolden("switches"); }

}  // namespace
}  // namespace quillmark::language::java::symbol
