// Written constructors through all phases: the constructor and shadow pairs
// of a fixture project as model text against a golden file.
#include <gtest/gtest.h>

#include "base/golden_test.h"
#include "language/java/symbol/members_fixture_test.h"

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

}  // namespace
}  // namespace quillmark::language::java::symbol
