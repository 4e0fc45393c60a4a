// What the member translation tests share: a standard library whose
// java/lang/Object has its constructor pair, a fixture project of testdata
// translated whole, and its model as one text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "language/java/ast/names.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "language/java/symbol/loading/symbols.h"
#include "language/java/symbol/loading_fixture_test.h"
#include "language/temp_dir_test.h"
#include "model/ast/builders.h"
#include "model/ast/names.h"

namespace quillmark::language::java::symbol::testing {

// A constructor body: allocate this, run the statements, return this.
inline std::shared_ptr<mast::StatementBlock> AllocatingBody(const std::string& type,
                                                            std::vector<mast::StatementPtr> statements) {
  auto body = std::make_shared<mast::StatementBlock>();
  // Here this is an ordinary local whose initial value is the new object, not a receiver. It has
  // to come first, because the statements and the final return refer to it by name.
  auto self = std::make_shared<mast::StatementDeclaration>();
  self->Name.push_back("this");
  self->Type.push_back(PointerToClass(type));
  auto allocation = std::make_shared<mast::New>();
  allocation->Type = PointerToClass(type);
  self->Value.push_back(allocation);
  body->List.push_back(self);
  // With an empty list the body is just the declaration and the return.
  for (auto& s : statements) body->List.push_back(std::move(s));
  auto ret = std::make_shared<mast::StatementReturn>();
  ret->Returns.push_back(mast::NewIdentifier("this"));
  body->List.push_back(ret);
  return body;
}

// The fixture java/lang with Object's constructor and shadow constructor.
inline std::shared_ptr<mast::Dependency> LibraryWithObjectConstructor() {
  auto library = std::make_shared<mast::Dependency>();
  library->Packages = JavaLangFixture();
  // Objects are picked by position: entry 0 of JavaLangFixture has to be Object and entry 2, used
  // further down, String. The casts are not checked, so a reordering there must be followed here.
  auto object = std::dynamic_pointer_cast<mast::TypeStruct>(library->Packages["java/lang"]->Declarations[0]);
  const std::string none = "!" + mast::ManglingHash("");
  // Builds a parameterless function of Object that returns this, and adds it to the struct before
  // handing it back. The callers below go on to change the body or the receiver of the function
  // they get.
  auto make = [&](const std::string& simpleName, mast::Modifier modifier) {
    auto f = std::make_shared<mast::Function>();
    f->Name = object->Name + "//" + simpleName + none;
    f->Modifier = modifier;
    f->Returns.push_back(Field("", PointerToClass(object->Name)));
    f->Body = std::make_shared<mast::StatementBlock>();
    auto ret = std::make_shared<mast::StatementReturn>();
    ret->Returns.push_back(mast::NewIdentifier("this"));
    f->Body->List.push_back(ret);
    (void)object->AddDeclaration(f);
    return f;
  };
  auto constructor = make("Object", mast::ModifierImplicit | mast::ModifierConstructor);
  // Replaces the default body, whose return of this would refer to nothing: this function has
  // neither a receiver nor a local of that name. What is left is a single unsupported statement.
  constructor->Body = std::make_shared<mast::StatementBlock>();
  constructor->Body->List.push_back(std::make_shared<mast::Unsupported>());
  auto shadow = make(std::string(jast::ConstructorIdentifier), mast::ModifierImplicit);
  // The shadow keeps the default body, so the receiver is what its returned this resolves to. It
  // also lacks the constructor modifier that its partner carries.
  shadow->Receiver = Field("this", PointerToClass(object->Name));

  // java/lang/String's constructor from the primitive string.
  auto string = std::dynamic_pointer_cast<mast::TypeStruct>(library->Packages["java/lang"]->Declarations[2]);
  auto fromPrimitive = std::make_shared<mast::Function>();
  fromPrimitive->Name = BoxingConstructorName("String", mast::TypeString32WithUCS2);
  fromPrimitive->Modifier = mast::ModifierConstructor;
  fromPrimitive->Parameters.push_back(Field("value", mast::TypeString32WithUCS2));
  fromPrimitive->Returns.push_back(Field("", PointerToClass(string->Name)));
  // Selecting on this reaches the field, while the bare identifier in the assignment below is the
  // parameter of the same name. The body becomes allocation, this.value = value, return this.
  auto field = std::make_shared<mast::ExpressionSelect>();
  field->Element = mast::NewIdentifier("this");
  field->Selector = "value";
  fromPrimitive->Body = AllocatingBody(string->Name, {mast::NewAssignment(field, mast::NewIdentifier("value"))});
  (void)string->AddDeclaration(fromPrimitive);

  // java/lang/Class with the constructor class literals call: simple name,
  // dotted name, simple name.
  auto type = NewStruct("java/lang/Class");
  type->Inherits.push_back(PointerToClass(object->Name));
  library->Packages.AddDeclaration(type->Name, type);
  auto constructor2 = std::make_shared<mast::Function>();
  mast::NodeList<mast::Variable> parameters;
  for (const char* name : {"simpleName", "name", "typeName"}) {
    parameters.push_back(Field(name, PointerToClass("java/lang/String")));
  }
  // The hashed text is the three parameter types in brackets, separated by spaces, as in "[T T
  // T]". Parameter names play no part, but changing a type or the number of parameters changes the
  // function's name, and callers that build the name from the signature would no longer match.
  constructor2->Name = type->Name + "//Class!" +
                       mast::ManglingHash("[" + parameters[0]->Type->String() + " " + parameters[1]->Type->String() +
                                          " " + parameters[2]->Type->String() + "]");
  constructor2->Modifier = mast::ModifierConstructor;
  constructor2->Parameters = parameters;
  constructor2->Returns.push_back(Field("", PointerToClass(type->Name)));
  // No statements are passed, so the three arguments are accepted but not stored in the new
  // object.
  constructor2->Body = AllocatingBody(type->Name, {});
  (void)type->AddDeclaration(constructor2);
  return library;
}

// One line per type, field and function of the own packages, each function
// with its modifier (also as bits: the text leaves the shim bits out) and
// model text.
inline void DumpDeclaration(std::ostringstream& out, const mast::DeclarationPtr& d) {
  if (auto f = std::dynamic_pointer_cast<mast::Function>(d)) {
    // std::hex stays set on the stream, so std::dec has to restore it or later numbers would come
    // out in hexadecimal too.
    out << "  [" << f->Modifier.String() << " 0x" << std::hex << f->Modifier.bits << std::dec << "]";
    for (const auto& p : f->TypeParameters) out << " <" << p->Name << ">";
    out << " " << f->String() << "\n";
  } else if (auto v = std::dynamic_pointer_cast<mast::Variable>(d)) {
    out << "  [" << v->Modifier.String() << "] " << v->String();
    if (v->DefaultValue != nullptr) out << " = " << v->DefaultValue->String();
    out << "\n";
  } else if (auto s = std::dynamic_pointer_cast<mast::TypeStruct>(d)) {
    // Members follow their struct's line through recursion. Depth is not tracked, so a nested
    // struct's header starts at the left margin like an outer one.
    out << "struct " << s->Name << " [" << s->Modifier.String() << "]\n";
    for (const auto& m : s->Declarations) DumpDeclaration(out, m);
  } else {
    // Other kinds of declaration show only their kind and name, so a change inside them does not
    // alter the text.
    out << mast::KindName(d->KindId()) << " " << d->DeclarationName() << "\n";
  }
}

// Gives each test its own cache and project directories, since gtest constructs a new fixture
// object per test. SetUp fills the cache, then Translate fills dir_ and leaves both the raw result
// and its text for the test to inspect.
class MembersFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body. The jar directory given here is
    // only a default: PrepareLoading leaves an already set environment variable alone.
    ASSERT_EQ(PrepareLoading(QUILLMARK_JAVA_JAR_DIR, cache_.path(), LibraryWithObjectConstructor()), nullptr);
  }

  // Translates the fixture project of testdata and gives its model and its
  // problems as text.
  void Translate(const std::string& fixture) {
    // The recursive option brings in the package subdirectories. A file that already exists in
    // dir_ makes the copy throw, so translate a given fixture once per test.
    std::filesystem::copy(std::string(QUILLMARK_SYMBOL_TESTDATA) + "/" + fixture, dir_.path(),
                          std::filesystem::copy_options::recursive);
    result_ = Symbols(cache_.path(), dir_.path(), NewLoadingProject(), false);
    // This leaves only Translate, not the calling test, and model_ is then not updated.
    ASSERT_EQ(result_.err, nullptr) << base::ErrorText(result_.err);
    std::ostringstream out;
    for (const auto& [path, pkg] : result_.packages) {
      out << "package " << path << "\n";
      for (const auto& d : pkg->Declarations) DumpDeclaration(out, d);
    }
    // The heading is written even when there are no problems, so expected texts always contain it
    // after the packages.
    out << "problems\n";
    for (const auto& p : ProblemTexts(result_.problems)) out << "  " << p << "\n";
    model_ = out.str();
  }

  language::testing::TempDir cache_;
  language::testing::TempDir dir_;
  SymbolsAndPackagesResult result_;
  std::string model_;
};

}  // namespace quillmark::language::java::symbol::testing
