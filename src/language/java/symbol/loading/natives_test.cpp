/*
 * Tests that the ready-made native bodies are valid model code and can be found by name. The tests
 * that verify code build a scope from the java.lang fixture. withNativeBody then wraps a body in a
 * function with its table entry's signature, so that the names the body refers to resolve, and
 * WalkVerify checks the result. The printed functions are also compared with a golden file, and
 * the last test covers lookup by plain, mangled and unknown names.
 */
#include "language/java/symbol/loading/natives.h"

#include <gtest/gtest.h>

#include "base/golden_test.h"
#include "language/java/symbol/java_lang_fixture_test.h"
#include "model/ast/names.h"
#include "model/ast/scope.h"
#include "model/ast/walk.h"

namespace quillmark::language::java::symbol {
namespace {

using base::ErrorPtr;

mast::Scope fixtureScope() {
  mast::Scope scope = mast::NewScopeWithOverloadedFunctions();
  scope.AddDeclarations(testing::JavaLangFixture());
  scope.MarkGlobal();
  return scope;
}

// A function of the signature of the table's entry whose body is nativeBody's.
mast::FunctionPtr withNativeBody(const mast::Function& entry, const std::string& name) {
  auto f = std::make_shared<mast::Function>();
  f->Name = name;
  f->Receiver = entry.Receiver;
  f->Parameters = entry.Parameters;
  f->Returns = entry.Returns;
  f->Modifier = mast::ModifierNative;
  // Goes through nativeBody instead of entry.Body, so the lookup and the copying are exercised
  // together with the body itself.
  f->Body = nativeBody(name);
  return f;
}

TEST(JavaNativesTest, FixtureVerifies) {
  mast::Scope scope = fixtureScope();
  auto packages = testing::JavaLangFixture();
  for (const auto& [path, package] : packages) {
    ErrorPtr err = mast::WalkVerify(scope, package);
    EXPECT_EQ(err, nullptr) << path << ": " << base::ErrorText(err);
  }
  // The boxing constructor of String's example has its known name.
  EXPECT_EQ(testing::BoxingConstructorName("String", mast::TypeString32WithUCS2),
            "java/lang/String//String!9abf27636a492e46fe858f34bef8e9eb");
}

TEST(JavaNativesTest, EveryBodyVerifiesAndPrints) {
  EXPECT_EQ(natives().size(), 19u);
  mast::Scope scope = fixtureScope();
  std::string printed;
  // std::map iterates in key order, so the printed text has a stable order, which the golden
  // comparison needs.
  for (const auto& [name, entry] : natives()) {
    auto f = withNativeBody(*entry, name);
    EXPECT_EQ(mast::WalkVerify(scope, f), nullptr) << name << ": " << base::ErrorText(mast::WalkVerify(scope, f));
    printed += f->String() + "\n\n";
  }
  base::testing::ExpectGolden("testdata/natives.golden", printed);

  // Without the fixture the String natives do not verify: the check is real.
  mast::Scope empty = mast::NewScopeWithOverloadedFunctions();
  empty.MarkGlobal();
  const std::string charAt = "java/lang/String//nativeCharAt";
  EXPECT_NE(mast::WalkVerify(empty, withNativeBody(*natives().at(charAt), charAt)), nullptr);
}

TEST(JavaNativesTest, MangledNamesFindTheirEntry) {
  const std::string charAt = "java/lang/String//nativeCharAt";
  const auto& entry = natives().at(charAt);
  for (const std::string& name : {charAt, charAt + "!", charAt + "!0123456789abcdef0123456789abcdef"}) {
    EXPECT_EQ(mast::SplitMangledName(name), charAt);
    auto body = nativeBody(name);
    EXPECT_EQ(body->String(), entry->Body->String()) << name;
    EXPECT_NE(body, entry->Body) << "a copy, not the table's own body";
  }
  // Only three characters follow the "!", so this is not taken for a mangling suffix and the name
  // stays whole.
  EXPECT_EQ(mast::SplitMangledName("p/T//f!abc"), "p/T//f!abc");

  auto unknown = nativeBody("java/lang/Math//nativeSqrt!0123456789abcdef0123456789abcdef");
  // ASSERT stops the test here on a wrong size; the next line reads List[0], which an empty list
  // does not have.
  ASSERT_EQ(unknown->List.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<mast::Unsupported>(unknown->List[0]), nullptr);
}

}  // namespace
}  // namespace quillmark::language::java::symbol
