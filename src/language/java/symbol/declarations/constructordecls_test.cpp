// Written constructors through all phases: the constructor and shadow pairs
// of a fixture project as model text against a golden file.
#include <gtest/gtest.h>

#include "base/golden_test.h"
#include "language/java/symbol/members_fixture_test.h"
#include "language/java/symbol/statements/statements.h"

namespace quillmark::language::java::symbol {
namespace {

using ConstructorDeclarationsTest = testing::MembersFixture;

// Names, overload suffixes, modifiers, the enclosing instance of an inner
// class, a generic constructor in a generic class; "missing return type"
// taints its class and file, "static" is refused.
TEST_F(ConstructorDeclarationsTest, PairsOfTheFixtureProject) {
  Translate("constructors");
  base::testing::ExpectGolden("testdata/constructors.golden", model_);
}

// "@@init" holds block a(), x = 5, block b() and the other instance field
// assignments in source order; a static field has only its default value,
// a final literal field both; an interface field is public, static and
// final; a field named like a nested type ends in "!"; an array-typed
// annotation default is a literal of that array type.
TEST_F(ConstructorDeclarationsTest, FieldsAndInitializersOfTheFixtureProject) {
  Translate("fields");
  base::testing::ExpectGolden("testdata/fields.golden", model_);
}

// Plain and qualified creation with the enclosing instance, creation
// problems, anonymous classes with their numbers, captured variables and
// argument parameters, and lambdas with their structs and problems.
TEST_F(ConstructorDeclarationsTest, CreationAnonymousClassesAndLambdas) {
  Translate("creation");
  base::testing::ExpectGolden("testdata/creation.golden", model_);
}

// An annotation member of an array type returns its default array
// initializer as a literal of that array type.
TEST_F(ConstructorDeclarationsTest, ArrayAnnotationDefaultsAreTypedLiterals) {
  Translate("annotations");
  EXPECT_NE(model_.find("return([composite(array("), std::string::npos) << model_;
  EXPECT_EQ(model_.find("problems\n  "), std::string::npos) << model_;
}

}  // namespace
}  // namespace quillmark::language::java::symbol
