/*
 * Compares PrettyFormat with the expected texts in pretty.json. Each key of that table selects a
 * PrettyValue tree built by hand in fixture(), and a key without a branch there throws. Several
 * records carry zero fields on purpose, to show that they vanish from the output.
 */
#include "base/pretty.h"

#include <gtest/gtest.h>

#include "base/testdata_util.h"

namespace quillmark::base {
namespace {

using P = PrettyValue;

P pos(int64_t line, int64_t col) {
  // Offset is zero and drops out, so pos(3, 14) prints as main.Pos{Line:3, Col:14}, on one line
  // because its numbers are untyped.
  return P::Record("main.Pos", {{"Line", P::Int(line)}, {"Col", P::Int(col)}, {"Offset", P::Int(0)}});
}

// The values of testdata/gen/pretty_gen.go, with zero fields added that the
// printer must leave out.
P fixture(const std::string& name) {
  if (name == "nil") return P::Nil();
  if (name == "pos") return pos(3, 14);
  if (name == "ident") {
    // Doc, Parent, Empty and Zero must all vanish; Zero counts as zero because each of its own
    // fields does. The pointer in Pos forces one entry per line.
    return P::Pointer(P::Record("main.Ident", {{"Name", P::String("x")},
                                               {"Doc", P::String("")},
                                               {"Pos", P::Pointer(pos(1, 2))},
                                               {"Parent", P::Nil()},
                                               {"Tags", P::List("[]string", {P::String("a"), P::String("b")})},
                                               {"Empty", P::List("[]string", {})},
                                               {"Zero", pos(0, 0)}}));
  }
  if (name == "call") {
    auto ref = [](const std::string& n) {
      return P::Pointer(P::Record("main.Ref", {{"Name", P::String(n)}, {"Hidden", P::Bool(false)}}));
    };
    // The typed Value prints as int64(5) and makes the record expand; the untyped Kind prints in
    // hex as 0x5.
    auto lit = P::Pointer(P::Record("main.Lit", {{"Value", P::Int(5, "int64")}, {"Kind", P::Uint(5)}}));
    return P::Pointer(P::Record("main.Call", {{"Fun", ref("f")},
                                              {"Args", P::List("[]main.Expr", {lit, ref("y")})},
                                              {"Variadic", P::Bool(true)}}));
  }
  if (name == "pos_list") return P::List("[]main.Pos", {pos(1, 2), pos(3, 4)});
  // The int and bool differ from the element type "interface {}" and show their types; the string
  // prints only quoted.
  if (name == "any_list") return P::List("[]interface {}", {P::Int(1, "int"), P::String("a"), P::Bool(true, "bool")});
  if (name == "map" || name == "map_ptr") {
    // Built field by field, as PrettyValue has no factory for maps. map_keys stays empty, so the
    // printer quotes the field names as keys.
    P m;
    m.kind = P::Kind::Map;
    if (name == "map") {
      m.type_name = "map[string]int";
      m.fields = {{"a", P::Int(1)}, {"b", P::Int(2)}};
    } else {
      m.type_name = "map[string]*main.Pos";
      m.fields = {{"k", P::Pointer(pos(5, 6))}};
    }
    return m;
  }
  if (name == "scalars") {
    return P::Record("main.Scalars", {{"Flags", P::Uint(5)},
                                      {"Ratio", P::Float(0.5)},
                                      {"Big", P::Float(1e21)},
                                      {"Negative", P::Int(-7)},
                                      {"Off", P::Bool(false)},
                                      {"Text", P::String("a\"b\n€")}});
  }
  if (name == "aligned") {
    // Inner and Ptr keep one non-zero field each and stay on one line, so all six values align.
    // The widest cell, "LongerName:", has 11 characters and one of padding, giving a column of 12.
    return P::Pointer(P::Record("main.Aligned",
                                {{"A", P::Int(1)},
                                 {"LongerName", P::String("héllo")},
                                 {"Inner", P::Record("main.LineOnly", {{"Line", P::Int(1)}, {"Col", P::Int(0)}})},
                                 {"B", P::Int(22)},
                                 {"Ptr", P::Pointer(P::Record("main.ColOnly", {{"Line", P::Int(0)}, {"Col", P::Int(3)}}))},
                                 {"Last", P::String("z")}}));
  }
  if (name == "deep") {
    P head = P::Nil();
    // Each pointer adds one level of depth. The ten outer records print, with V from 13 down to 4;
    // the next pointer writes its "&" and then the depth message.
    for (int i = 0; i < 13; ++i) head = P::Pointer(P::Record("main.Node", {{"Next", head}, {"V", P::Int(i + 1)}}));
    return head;
  }
  if (name == "empty_record") return P::Record("main.Pos", {{"Line", P::Int(0)}});
  // With no elements to inspect, the leading '*' of the element type decides: the braces land on
  // separate lines.
  if (name == "empty_ptr_list") return P::List("[]*main.Pos", {});
  if (name == "int") return P::Int(5, "int");
  if (name == "string") return P::String("q\"uote");
  throw std::runtime_error("unknown fixture " + name);
}

TEST(PrettyFormat, MatchesGoPrinterWithZeroFieldsLeftOut) {
  const nlohmann::json table = testing::LoadTable("pretty.json");
  for (const auto& [name, want] : table.items()) {
    EXPECT_EQ(PrettyFormat(fixture(name)), want.get<std::string>()) << name;
  }
}

TEST(PrettyFormat, NullDataPrintsNil) {
  EXPECT_EQ(PrettyFormat(DataPtr()), "nil");
  EXPECT_EQ(PrettyFormat(MakeData("text")), "\"text\"");
}

}  // namespace
}  // namespace quillmark::base
