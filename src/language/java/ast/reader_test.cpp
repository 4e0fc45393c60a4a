// Tests of the reader of the parser program's JSON lines.
#include "language/java/ast/reader.h"

#include <gtest/gtest.h>

#include <string>

#include "language/java/ast/dump.h"

namespace quillmark::language::java::ast {
namespace {

TEST(JavaReader, EmptyOutputs) {
  for (const char* text : {"", "\n", "\n\n  \n", " \r\n"}) {
    auto files = FastJSONUnmarshal(text);
    ASSERT_EQ(files.err, nullptr) << text;
    EXPECT_TRUE(files.value.empty()) << text;
  }
}

}  // namespace
}  // namespace quillmark::language::java::ast
