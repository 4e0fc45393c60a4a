// Tests of the template functions.
#include "templateutil/templateutil.h"

#include <gtest/gtest.h>

namespace quillmark::templateutil {
namespace {

// Looks the function up by name as a template would, and turns an unknown name or an error result
// into a marker string, so each case is one string comparison.
std::string call(std::string_view name, std::vector<FuncArg> args) {
  auto it = DefaultFuncMap().find(name);
  if (it == DefaultFuncMap().end()) return "<missing>";
  base::Result<std::string> r = it->second(args);
  return r.ok() ? r.value : "<error>";
}

TEST(TemplateFunctionsTest, Table) {
  EXPECT_EQ(call("lowerFirst", {std::string("")}), "");
  EXPECT_EQ(call("lowerFirst", {std::string("ABC")}), "aBC");
  EXPECT_EQ(call("lowerFirst", {std::string("Ärger")}), "ärger");
  // The literal is split because "\xffA" would take the A as another hex digit.
  EXPECT_EQ(call("lowerFirst", {std::string("\xff" "A")}), "\xff" "A");
  // Only "b" gets the prefix: the first line is left alone, and nothing follows the last newline.
  EXPECT_EQ(call("prefixContinuationLinesWith", {std::string("a\nb\n"), std::string("  ")}), "a\n  b\n");
  EXPECT_EQ(call("quote", {std::string("a\"b")}), "\"a\\\"b\"");
  auto record = base::PrettyValue::Record("main.T", {{"A", base::PrettyValue::Int(1)}, {"B", base::PrettyValue::Int(0)}});
  EXPECT_EQ(call("prettyLazy", {record}), "main.T{A:1}");
  EXPECT_EQ(call("pretty", {record}), "main.T{A:1}");
  EXPECT_EQ(call("lowerFirst", {}), "<error>");
  // The count is right here; the record in second place makes text() return null.
  EXPECT_EQ(call("prefixContinuationLinesWith", {std::string("a"), record}), "<error>");
}

}  // namespace
}  // namespace quillmark::templateutil
