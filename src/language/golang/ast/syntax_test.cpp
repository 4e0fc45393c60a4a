// The syntax tree's forms end to end: every form of testdata/forms, loaded by
// the real front-end program, read, and dumped.
#include "language/golang/ast/syntax.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/golden_test.h"
#include "language/golang/ast/frontend.h"
#include "language/golang/ast/load.h"

namespace quillmark::language::golang::ast {
namespace {

namespace fs = std::filesystem;

// The forms package, loaded with types once.
class Forms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string dir = fs::absolute("testdata/forms").string();
    LoadRequest r;
    r.gopath = dir;
    r.packages = {{"forms", {dir + "/forms.go"}}};
    auto [pkgs, err] = Frontend(QUILLMARK_GO_FRONTEND).Load(r);
    ASSERT_EQ(err, nullptr) << err->Message();
    ASSERT_EQ(pkgs.size(), 1u);
    package_ = pkgs[0].release();
  }
  static void TearDownTestSuite() {
    delete package_;
    package_ = nullptr;
  }
  static const File& Tree() { return *package_->syntax.at(0).tree; }

  static inline Package* package_ = nullptr;
};

TEST_F(Forms, ReadAndDumpedAsTheGoldenFileHolds) {
  ASSERT_TRUE(package_->errors.empty()) << package_->errors[0].message;
  base::testing::ExpectGolden("testdata/forms/forms.golden", ReadableAST(Tree()));
}

}  // namespace
}  // namespace quillmark::language::golang::ast
