// Partial-test programs against the fixture project testdata/project: the
// printed programs (golden files), and their completion by compiling and
// running them with the real javac, java and Debian's Gson.
#include "language/java/partialtest/partialtest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/golden_test.h"
#include "executil/executil.h"
#include "language/temp_dir_test.h"
#include "model/analyze.h"
#include "model/ast/builders.h"
#include "model/ast/json.h"
#include "model/ast/scope.h"
#include "model/ast/types.h"
#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"
#include "model/project.h"
#include "model/projecttest.h"
#include "model/symbol.h"

namespace quillmark::language::java::partialtest {
namespace {

namespace mast = model::ast;
namespace errors = model::errors;
using language::testing::TempDir;

mast::TypePtr typeRef(const std::string& name) {
  auto r = std::make_shared<mast::TypeReference>();
  r->Name = name;
  return r;
}

mast::TypePtr pointer(mast::TypePtr t) {
  auto p = std::make_shared<mast::TypePointer>();
  p->Type = std::move(t);
  return p;
}

mast::VariablePtr variable(std::string name, mast::TypePtr type, mast::Modifier modifier = 0) {
  auto v = std::make_shared<mast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  v->Modifier = modifier;
  return v;
}

std::shared_ptr<mast::TypeStruct> klass(std::string name, std::vector<mast::VariablePtr> fields,
                                        std::string super = "java/lang/Object") {
  auto s = std::make_shared<mast::TypeStruct>();
  s->Name = std::move(name);
  if (!super.empty()) s->Inherits.push_back(typeRef(super));
  for (auto& f : fields) s->Declarations.push_back(f);
  return s;
}

mast::ExpressionPtr lit(std::string value, const mast::TypePrimitivePtr& t) { return mast::NewLiteral(value, t); }

// The model of the fixture: the classes of p, java.lang's Object and String,
// java.util's List.
struct Fixture {
  std::shared_ptr<mast::Package> p = std::make_shared<mast::Package>();
  std::shared_ptr<mast::Package> javaLang = std::make_shared<mast::Package>();
  std::shared_ptr<mast::Package> javaUtil = std::make_shared<mast::Package>();
  std::shared_ptr<mast::Package> top = std::make_shared<mast::Package>();
  std::shared_ptr<model::Project> project = std::make_shared<model::Project>();

  Fixture() {
    p->Path = "p";
    javaLang->Path = "java/lang";
    javaUtil->Path = "java/util";
    javaLang->Declarations.push_back(klass("java/lang/Object", {}, ""));
    javaLang->Declarations.push_back(klass("java/lang/String", {variable("value", mast::TypeString32WithUCS2)}));
    auto list = klass("java/util/List", {}, "");
    list->Modifier = mast::ModifierInterface;
    auto element = std::make_shared<mast::TypeGenericParameter>();
    element->Name = "E";
    list->TypeParameters.push_back(element);
    javaUtil->Declarations.push_back(list);
    p->Declarations.push_back(klass("p/Calc", {variable("total", mast::TypeInteger32)}));
    p->Declarations.push_back(klass("p/Base", {variable("base", mast::TypeInteger32)}));
    p->Declarations.push_back(
        klass("p/Sub",
              {variable("p/Sub//DEFAULT", pointer(typeRef("p/Sub")), mast::ModifierStatic | mast::ModifierFinal),
               variable("own", mast::TypeInteger32)},
              "p/Base"));
    p->Declarations.push_back(klass("p/Secret", {variable("hidden", mast::TypeInteger32)}));
    p->Declarations.push_back(klass("p/Link", {variable("next", pointer(typeRef("p/Link")))}));
    p->Declarations.push_back(klass("p/Failure", {}));
    project->Configuration = std::make_shared<model::ProjectConfiguration>();
  }

  // The partial test of a function of p/Calc.java (or of Top.java when
  // package is empty).
  std::shared_ptr<model::AnalyzeTest> Test(mast::FunctionPtr function, mast::Expressions arguments,
                                           mast::ExpressionPtr receiver = nullptr, const std::string& package = "p") {
    auto file = std::make_shared<model::ProjectFile>();
    file->Path = package.empty() ? "Top.java" : "p/Calc.java";
    file->Package = package;
    auto symbol = std::make_shared<model::Symbol>();
    symbol->File = file;
    symbol->Function = std::move(function);
    symbol->Packages.emplace();
    for (const auto& pkg : {p, javaLang, javaUtil}) (*symbol->Packages)[pkg->Path] = pkg;
    auto test = std::make_shared<model::ProjectTest>();
    test->Symbol = symbol;
    test->Data.Arguments = std::move(arguments);
    test->Data.Receiver = std::move(receiver);
    auto at = std::make_shared<model::AnalyzeTest>();
    at->Project = project;
    at->File = file;
    at->Symbol = symbol;
    at->Test = test;
    return at;
  }
};

mast::FunctionPtr function(std::string name, std::vector<mast::VariablePtr> parameters,
                           std::vector<mast::TypePtr> returns, mast::Modifier modifier = mast::ModifierStatic) {
  auto f = std::make_shared<mast::Function>();
  f->Name = std::move(name);
  f->Modifier = modifier;
  for (auto& p : parameters) f->Parameters.push_back(p);
  for (auto& r : returns) f->Returns.push_back(variable("", r));
  return f;
}

mast::TypePrimitivePtr Int() { return mast::TypeInteger32; }
const std::string kOverload = "!0123456789abcdef0123456789abcdef";

// The cases whose programs are golden files: a void function with a
// parameter args, an overloaded static function with an int result, a
// String (object) result, a generic result, a constructor and a method.
struct ProgramCase {
  std::string name;
  mast::FunctionPtr function;
  mast::Expressions arguments;
  mast::ExpressionPtr receiver;
};

std::vector<ProgramCase> programCases() {
  auto listOfStrings = std::make_shared<mast::TypeGenericInstance>();
  listOfStrings->Type = typeRef("java/util/List");
  listOfStrings->TypeArguments.push_back(pointer(typeRef("java/lang/String")));
  auto half = function("p/Calc//half!", {}, {mast::TypeFloat64}, 0);
  half->Receiver = variable("this", pointer(typeRef("p/Calc")));
  return {
      {"void",
       function("p/Calc//log!", {variable("args", mast::TypeString32WithUCS2)}, {}),
       {lit("x", mast::TypeString32WithUCS2)},
       nullptr},
      {"int",
       function("p/Calc//add" + kOverload, {variable("a", Int()), variable("b", Int())}, {Int()}),
       {lit("1", Int()), lit("2", Int())},
       nullptr},
      {"object",
       function("p/Calc//greet!", {variable("name", mast::TypeString32WithUCS2)},
                {pointer(typeRef("java/lang/String"))}),
       {lit("abc", mast::TypeString32WithUCS2)},
       nullptr},
      {"generic", function("p/Calc//names!", {}, {listOfStrings}), {}, nullptr},
      {"constructor",
       function("p/Calc//Calc" + kOverload, {variable("total", Int())}, {pointer(typeRef("p/Calc"))},
                mast::ModifierConstructor),
       {lit("5", Int())},
       nullptr},
      {"method", half, {}, std::make_shared<mast::Nil>()},
  };
}

TEST(PartialTestProgram, GoldenPrograms) {
  Fixture f;
  for (const auto& c : programCases()) {
    auto at = f.Test(c.function, c.arguments, c.receiver);
    auto scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
    auto program = generatePartialTest("", scope, at);
    ASSERT_EQ(program.err, nullptr) << c.name << ": " << base::ErrorText(program.err);
    ASSERT_TRUE(program.scopeExit);
    EXPECT_EQ(program.scopeExit(), nullptr) << c.name;
    base::testing::ExpectGolden("testdata/golden/" + c.name + ".golden", program.code);
  }
}

TEST(PartialTestProgram, Failures) {
  Fixture f;
  // Two results.
  auto two = f.Test(function("p/Calc//add!", {}, {Int(), Int()}), {});
  auto scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  auto program = generatePartialTest("", scope, two);
  EXPECT_TRUE(errors::ContainsError(program.err, errors::ErrUnsupportedNode)) << base::ErrorText(program.err);
  ASSERT_TRUE(program.scopeExit);
  EXPECT_EQ(program.scopeExit(), nullptr);

  // A method without receiver value, and arguments that do not fit.
  auto half = function("p/Calc//half!", {}, {mast::TypeFloat64}, 0);
  half->Receiver = variable("this", pointer(typeRef("p/Calc")));
  for (const auto& at : {f.Test(half, {}), f.Test(function("p/Calc//add!", {variable("a", Int())}, {Int()}), {})}) {
    scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
    program = generatePartialTest("", scope, at);
    EXPECT_TRUE(errors::ContainsError(program.err, errors::ErrMalformedData)) << base::ErrorText(program.err);
  }
}

TEST(PartialTestProgram, ParameterNamesComeBeforeTheProgramsOwnLocals) {
  Fixture f;
  auto at = f.Test(function("p/Calc//greet!", {variable("result", mast::TypeString32WithUCS2)},
                            {pointer(typeRef("java/lang/String"))}),
                   {lit("abc", mast::TypeString32WithUCS2)});
  auto scope = std::make_shared<mast::Scope>(mast::NewScopeWithOverloadedFunctions());
  auto program = generatePartialTest("", scope, at);
  ASSERT_EQ(program.err, nullptr) << base::ErrorText(program.err);
  EXPECT_NE(program.code.find("String result = \"abc\";"), std::string::npos) << program.code;
  EXPECT_NE(program.code.find("java.lang.String result2 = p.Calc.greet(result);"), std::string::npos) << program.code;
}

TEST(PartialTestProgram, ExceptionTable) {
  const auto& table = JavaExceptionMessages();
  ASSERT_EQ(table.size(), 33u);
  EXPECT_EQ(table[0].Message, "divide by zero");
  EXPECT_EQ(table[16].Exception, "Exception");
  // Every value row is the value of a new exception object of its class.
  for (size_t i : {7u, 14u, 16u, 31u}) {
    auto value = mast::UnmarshalJSONExpression(table[i].Message);
    ASSERT_EQ(value.err, nullptr) << table[i].Exception;
    auto unary = std::dynamic_pointer_cast<mast::ExpressionUnary>(value.value);
    ASSERT_NE(unary, nullptr);
    auto composite = std::dynamic_pointer_cast<mast::LiteralComposite>(unary->X);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<mast::TypeNamed>(composite->Type)->TypeName(),
              "java/lang/" + table[i].Exception);
  }
  base::testing::ExpectGolden("testdata/golden/exceptions.golden", [&] {
    std::string out;
    for (const auto& row : table) out += row.Exception + "\n  " + row.Message + "\n";
    return out;
  }());
}

}  // namespace
}  // namespace quillmark::language::java::partialtest
