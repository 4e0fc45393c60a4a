/*
 * Checks the dependency order of types, and a symbol's scope filling, dependency merging, JSON and
 * comparison. Small builders make bare AST nodes; the ordering tests bind structs in a fixture's
 * scope and pass types as parameters of the function pkg/F, whose signature is then walked.
 * Bindings add up within one test, while GoogleTest makes a new fixture, and so a new scope, for
 * the next. The JSON test reads its golden file by a relative path, so the working directory
 * matters.
 */
#include "model/symbol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "model/errors/errors.h"
#include "model/errors/vocabulary.h"

namespace quillmark::model {
namespace {

// Holds a name and no target, so the name has to be bound in the scope before the order is
// computed.
std::shared_ptr<ast::TypeReference> ref(std::string name) {
  auto r = std::make_shared<ast::TypeReference>();
  r->Name = std::move(name);
  return r;
}

// With the default modifier of 0 the variable is an instance field, whose type counts as a
// dependency of its struct.
std::shared_ptr<ast::Variable> var(std::string name, ast::TypePtr type, uint32_t modifier = 0) {
  auto v = std::make_shared<ast::Variable>();
  v->Name = std::move(name);
  v->Type = std::move(type);
  v->Modifier = modifier;
  return v;
}

// Makes a new node on each call, which is why the tests compare primitives by their text and not
// by pointer.
std::shared_ptr<ast::TypePrimitive> prim(std::string kind, uint8_t size) {
  auto t = std::make_shared<ast::TypePrimitive>();
  t->Kind = ast::ParsePrimitiveKind(kind).value();
  t->Size = size;
  return t;
}

std::shared_ptr<ast::TypeStruct> structType(std::string name, std::vector<ast::VariablePtr> fields,
                                            uint32_t modifier = 0) {
  auto s = std::make_shared<ast::TypeStruct>();
  s->Name = std::move(name);
  s->Modifier = modifier;
  // The list is made present and empty first, so a struct without fields still has a declaration
  // list.
  s->Declarations = ast::NodeList<ast::Declaration>::Empty();
  for (auto& f : fields) s->Declarations.push_back(f);
  return s;
}

std::shared_ptr<ast::TypePointer> pointer(ast::TypePtr to) {
  auto p = std::make_shared<ast::TypePointer>();
  p->Type = std::move(to);
  return p;
}

// A symbol of pkg/F whose parameters have the given types.
Symbol functionUsing(std::vector<ast::TypePtr> parameterTypes) {
  Symbol s;
  s.Function = std::make_shared<ast::Function>();
  s.Function->Name = "pkg/F";
  // The counter gives the parameters distinct names: p0, p1 and so on.
  int i = 0;
  for (auto& t : parameterTypes) s.Function->Parameters.push_back(var("p" + std::to_string(i++), t));
  return s;
}

std::vector<std::string> names(const std::vector<ast::TypePtr>& types) {
  std::vector<std::string> out;
  for (const auto& t : types) {
    // Uses the same rule as the graph's own key: the name of a named type, otherwise the text, as
    // for a string primitive.
    auto named = std::dynamic_pointer_cast<ast::TypeNamed>(t);
    out.push_back(named != nullptr ? named->TypeName() : t->String());
  }
  return out;
}

class TypeOrderTest : public ::testing::Test {
 protected:
  void bind(const std::shared_ptr<ast::TypeStruct>& s) { scope_.Add(s->Name, s); }
  base::Result<std::vector<std::string>> order(std::vector<ast::TypePtr> parameterTypes) {
    // On failure the list is empty and the error is kept, so a test has to look at ok() or err
    // before it trusts the contents.
    auto r = functionUsing(std::move(parameterTypes)).SortedTypeDeclarations(scope_);
    return base::Result<std::vector<std::string>>(r.ok() ? names(r.value) : std::vector<std::string>{}, r.err);
  }
  ast::Scope scope_ = ast::NewScope();
};

TEST_F(TypeOrderTest, LayeredOrder) {
  bind(structType("C", {}));
  bind(structType("B", {var("c", ref("C"))}));
  bind(structType("A", {var("b", ref("B"))}));
  // A needs B and B needs C, so C is free first, then B, then A. Passing A alone shows that the
  // other two are found through the fields.
  auto r = order({ref("A")});
  ASSERT_TRUE(r.ok()) << base::ErrorText(r.err);
  EXPECT_EQ(r.value, (std::vector<std::string>{"C", "B", "A"}));

  // Independent types come in node order, whatever the order of use.
  bind(structType("Y", {}));
  bind(structType("X", {}));
  r = order({ref("Y"), ref("X")});
  ASSERT_TRUE(r.ok());
  // The expected order is worked out with CompareNodes on equal nodes, so the test does not fix
  // which of X and Y comes first.
  auto x = structType("X", {}), y = structType("Y", {});
  std::vector<std::string> want = ast::CompareNodes(x.get(), y.get()) < 0 ? std::vector<std::string>{"X", "Y"}
                                                                           : std::vector<std::string>{"Y", "X"};
  EXPECT_EQ(r.value, want);
}

TEST_F(TypeOrderTest, CyclesAndSelfReferences) {
  // Pointers are looked through when edges are made, so P waits for Q and Q for P, and no layer
  // can be formed.
  bind(structType("P", {var("q", pointer(ref("Q")))}));
  bind(structType("Q", {var("p", pointer(ref("P")))}));
  auto r = order({ref("P")});
  EXPECT_TRUE(errors::ContainsError(r.err, errors::ErrUnsupportedCyclicTypeDependency)) << base::ErrorText(r.err);

  // A type's dependency on itself is dropped, so Node has no edges and is placed at once. P and Q
  // are still bound but are not reachable from Node.
  bind(structType("Node", {var("next", pointer(ref("Node")))}));
  r = order({ref("Node")});
  ASSERT_TRUE(r.ok()) << base::ErrorText(r.err);
  EXPECT_EQ(r.value, std::vector<std::string>{"Node"});
}

TEST_F(TypeOrderTest, FieldKinds) {
  auto map = std::make_shared<ast::TypeMap>();
  map->KeyType = prim("int", 32);
  map->ValueType = prim("int", 32);
  bind(structType("M", {var("m", map)}));
  // An instance field of map type has no case in fieldType and gives the unknown type error.
  EXPECT_TRUE(errors::ContainsError(order({ref("M")}).err, errors::ErrUnknownType));

  // The same map in a static field is accepted, because static variables are skipped when the
  // fields are gathered.
  bind(structType("S", {var("m", map, 8 /* static */)}));
  auto r = order({ref("S")});
  ASSERT_TRUE(r.ok()) << base::ErrorText(r.err);
  EXPECT_EQ(r.value, std::vector<std::string>{"S"});

  // Interfaces never appear, but a field of interface type is fine.
  bind(structType("I", {}, 512));
  // The interface field adds no edge and the string field adds one, so the string lands in the
  // first layer and H in the second. The int parameter adds nothing.
  bind(structType("H", {var("i", ref("I")), var("s", prim("string", 64))}));
  r = order({ref("I"), ref("H"), prim("int", 32)});
  ASSERT_TRUE(r.ok()) << base::ErrorText(r.err);
  EXPECT_EQ(r.value.size(), 2u);  // the string, then H
  EXPECT_EQ(r.value.back(), "H");
  EXPECT_EQ(r.value.front(), prim("string", 64)->String());

  auto unresolved = structType("U", {var("x", ref("Missing"))});
  bind(unresolved);
  auto err = order({ref("U")}).err;
  EXPECT_NE(err, nullptr);
}

TEST_F(TypeOrderTest, GenericInstancesAndStrings) {
  // The field's type T is a reference to the type parameter's name, which resolves while an
  // instance of Box is in scope.
  auto box = structType("Box", {var("v", ref("T"))});
  auto param = std::make_shared<ast::TypeGenericParameter>();
  param->Name = "T";
  box->TypeParameters.push_back(param);
  bind(box);
  bind(structType("Item", {}));
  auto instance = [](ast::TypePtr argument) {
    auto i = std::make_shared<ast::TypeGenericInstance>();
    i->Type = ref("Box");
    i->TypeArguments.push_back(std::move(argument));
    return i;
  };
  auto r = order({instance(ref("Item"))});
  ASSERT_TRUE(r.ok()) << base::ErrorText(r.err);
  // Box itself is absent: its dependencies are recorded under the instance, leaving Item and then
  // Box with Item as its argument.
  ASSERT_EQ(r.value.size(), 2u);
  EXPECT_EQ(r.value[0], "Item");
  EXPECT_EQ(r.value[1], instance(ref("Item"))->TypeName());

  // A primitive argument adds nothing but the instance; a string is a type
  // of its own.
  r = order({instance(prim("int", 32))});
  ASSERT_TRUE(r.ok()) << base::ErrorText(r.err);
  EXPECT_EQ(r.value.size(), 1u);
  r = order({prim("string", 64), prim("int", 64)});
  ASSERT_TRUE(r.ok()) << base::ErrorText(r.err);
  EXPECT_EQ(r.value, std::vector<std::string>{prim("string", 64)->String()});
}

TEST(SymbolTest, FillScope) {
  Symbol s;
  s.GlobalUsages.push_back(var("pkg/G", prim("int", 32)));
  auto pkg = std::make_shared<ast::Package>();
  pkg->Path = "pkg";
  pkg->Declarations.push_back(structType("pkg/T", {}));
  s.Packages = ast::NewSymbolTable();
  (*s.Packages)["pkg"] = pkg;

  ast::Scope scope = ast::NewScope();
  // Popping the level removes the names, so the same symbol can fill a second level without a
  // clash.
  for (int i = 0; i < 2; ++i) {  // a freshly pushed level each time
    scope.Push();
    ASSERT_EQ(s.FillScope(scope), nullptr);
    EXPECT_EQ(scope.GetLocal("pkg/G"), s.GlobalUsages[0]->Type);
    EXPECT_NE(scope.GetLocal("pkg/T"), nullptr);
    scope.Pop();
  }

  // A name the level already holds is refused, and nothing is bound.
  scope.Push();
  // The type differs from the global's, since a clash is decided by name alone.
  scope.Add("pkg/G", prim("int", 8));
  auto err = s.FillScope(scope);
  EXPECT_TRUE(errors::ContainsError(err, errors::ErrMalformedData));
  EXPECT_EQ(scope.GetLocal("pkg/T"), nullptr);

  Symbol clash = s;
  // The scope is new here, so the clash is between the package's struct and the added global
  // inside the symbol itself.
  clash.GlobalUsages.push_back(var("pkg/T", prim("int", 8)));
  auto own = clash.Scope();
  EXPECT_TRUE(errors::ContainsError(own.err, errors::ErrMalformedData));
}

TEST(SymbolTest, DependenciesAndJson) {
  Symbol s;
  auto a = std::make_shared<ast::Package>();
  a->Path = "a";
  a->Dependencies = std::map<std::string, std::vector<std::string>>{{"golang", {"fmt", "os"}}};
  auto b = std::make_shared<ast::Package>();
  b->Path = "b";
  b->Dependencies = std::map<std::string, std::vector<std::string>>{{"golang", {"os"}}, {"java", {"java.base"}}};
  s.Packages = ast::NewSymbolTable();
  (*s.Packages)["a"] = a;
  (*s.Packages)["b"] = b;
  auto deps = s.Dependencies();
  EXPECT_EQ(deps["golang"], (std::set<std::string>{"fmt", "os"}));
  EXPECT_EQ(deps["java"], (std::set<std::string>{"java.base"}));

  // A filled symbol: the nine members in name order (golden file).
  Symbol full = functionUsing({prim("int", 32)});
  full.File = std::make_shared<ProjectFile>();
  full.File->Path = "pkg/f.go";
  full.File->Language = "golang";
  full.CoverageStructure = std::make_shared<ast::location::Function>();
  full.CoverageStructure->Location = {{3, 1}, {5, 2}};
  full.CoverageStructure->Lines = std::make_shared<const std::vector<uint64_t>>(std::vector<uint64_t>{0, 12, 20});
  full.GlobalUsages.push_back(var("pkg/G", prim("string", 64)));
  full.LinkedFiles = std::set<std::string>{"pkg/g.go"};
  full.Metrics = std::make_shared<metrics::Symbol>();
  full.Metrics->GeneratedPaths = 2;
  full.Packages = ast::NewSymbolTable();
  full.AddDeclaration("pkg/T", structType("pkg/T", {}));
  base::JsonWriter fw("\t");
  full.WriteJson(fw);
  std::ifstream in("testdata/symbol.json");
  std::stringstream want;
  want << in.rdbuf();
  // The written text has no final line break, while the golden file ends with one.
  EXPECT_EQ(fw.str() + "\n", want.str());

  // Reading the written form back gives the same JSON.
  Symbol back;
  // Writing the result again and comparing texts covers the members together, including those
  // without an equality operator.
  ASSERT_EQ(back.UnmarshalJSON(fw.str()), nullptr);
  base::JsonWriter again("\t");
  back.WriteJson(again);
  EXPECT_EQ(again.str(), fw.str());
  // The object is still filled from the round trip, so this shows that null clears existing
  // fields.
  ASSERT_EQ(back.UnmarshalJSON("null"), nullptr);
  EXPECT_EQ(back.Function, nullptr);
  // The cases are an array at the top level, a node of the wrong kind, a negative value for an
  // unsigned field, and a number where a record is expected.
  for (const char* bad : {"[]", "{\"Function\":{\"nodeType\":\"Variable\"}}", "{\"ID\":-1}", "{\"File\":3}"}) {
    EXPECT_NE(back.UnmarshalJSON(bad), nullptr) << bad;
  }

  base::JsonWriter w;
  Symbol().WriteJson(w);
  EXPECT_EQ(w.str(),
            "{\"CoverageStructure\":null,\"File\":null,\"Function\":null,\"GlobalUsages\":null,\"ID\":0,"
            "\"LinkedFiles\":null,\"Metrics\":null,\"Packages\":null,\"ProjectID\":0}");

  Symbol x, y;
  x.File = std::make_shared<ProjectFile>();
  x.File->Path = "a.go";
  // The file is copied so that changing y's path below leaves x's path alone.
  y.File = std::make_shared<ProjectFile>(*x.File);
  x.Function = std::make_shared<ast::Function>();
  x.Function->Name = "pkg/A";
  y.Function = std::make_shared<ast::Function>();
  y.Function->Name = "pkg/B";
  EXPECT_EQ(Symbol::Compare(&x, &y), -1);
  // The smaller path now reverses the result, although the function names still order x before y.
  y.File->Path = "0.go";
  EXPECT_EQ(Symbol::Compare(&x, &y), 1);
}

}  // namespace
}  // namespace quillmark::model
