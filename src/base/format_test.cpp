/*
 * Checks formatted printing against a table of recorded results and a few handwritten cases. For a
 * table row, the tagged arguments are rebuilt as FormatArg values, passed to Sprintf, and the
 * result is compared with the row's text. Since a FormatArg refers to its text, error or pretty
 * value instead of owning it, the rebuilt objects stay in local containers until Sprintf has
 * returned.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <vector>

#include "base/testdata_util.h"

namespace quillmark::base {
namespace {

using testing::FromHex;
using testing::LoadTable;

// The fixtures of testdata/gen/fmt_gen.go.
PrettyValue fixture(const std::string& name) {
  using P = PrettyValue;
  if (name == "pos") return P::Pointer(P::Record("main.Pos", {{"Line", P::Int(3)}, {"Col", P::Int(14)}}));
  if (name == "ident") {
    // P::Nil() is called without a type, so the type name of the interface field is set by hand
    // before the value goes into the record.
    P any = P::Nil();
    any.type_name = "interface {}";
    return P::Pointer(P::Record("main.Ident", {{"Name", P::String("x\ty")},
                                               {"Tags", P::List("[]string", {P::String("a"), P::String("b c")})},
                                               {"Flags", P::Uint(5, "uint8")},
                                               {"Ok", P::Bool(true)},
                                               {"Ratio", P::Float(0.5)},
                                               {"Any", any}}));
  }
  if (name == "tags") return P::List("[]string", {P::String("p"), P::String("q")});
  throw std::runtime_error("unknown fixture " + name);
}

// The hex form wins when it is present; it lets a row hold bytes that a JSON string cannot carry,
// such as invalid UTF-8.
std::string text(const nlohmann::json& j) {
  return j.contains("hex") ? FromHex(j["hex"]) : j["text"].get<std::string>();
}

struct StoredError final : Error {
  explicit StoredError(std::string m) : message(std::move(m)) {}
  std::string Message() const override { return message; }
  std::string message;
};

// Sprintf with the arguments of one table row; up to 15 arguments.
std::string run(const std::string& format, const nlohmann::json& args) {
  // Adding at the end of a deque leaves references to its elements valid. The string views and
  // PrettyValue pointers in list depend on that; a vector would move its elements when it grows.
  std::deque<std::string> strings;
  std::deque<PrettyValue> values;
  // A vector is enough here: FormatArg keeps the address of the Error object itself, which stays
  // put when the shared pointers move.
  std::vector<ErrorPtr> errors;
  std::vector<FormatArg> list;
  for (const auto& a : args) {
    std::string t = a["t"];
    if (t == "nil") {
      list.emplace_back(nullptr);
    } else if (t == "int") {
      list.emplace_back(std::stoll(a["v"].get<std::string>()));
    } else if (t == "uint") {
      list.emplace_back(std::stoull(a["v"].get<std::string>()));
    } else if (t == "float") {
      // The table gives the bits of the double in hex, so NaN, negative zero and rounding survive
      // exactly: 3ff0000000000000 becomes 1.0.
      list.emplace_back(std::bit_cast<double>(std::stoull(a["v"].get<std::string>(), nullptr, 16)));
    } else if (t == "bool") {
      list.emplace_back(a["v"].get<bool>());
    } else if (t == "string") {
      list.emplace_back(std::string_view(strings.emplace_back(text(a))));
    } else if (t == "error") {
      errors.push_back(std::make_shared<StoredError>(a["v"]));
      list.emplace_back(errors.back());
    } else if (t == "duration") {
      list.emplace_back(Duration(std::stoll(a["v"].get<std::string>())));
    } else if (t == "fixture") {
      list.emplace_back(values.emplace_back(fixture(a["v"])));
    }
  }
  // FormatArg lists are built at the call site in real code; spell the sizes out here.
  auto at = [&](size_t i) { return list[i]; };
  // The length of an initializer_list is fixed at compile time, so an argument count known only at
  // run time needs its own case. A row with 6 arguments, for example, ends in the throw below.
  switch (list.size()) {
    case 0: return Sprintf(format, {});
    case 1: return Sprintf(format, {at(0)});
    case 2: return Sprintf(format, {at(0), at(1)});
    case 3: return Sprintf(format, {at(0), at(1), at(2)});
    case 4: return Sprintf(format, {at(0), at(1), at(2), at(3)});
    case 5: return Sprintf(format, {at(0), at(1), at(2), at(3), at(4)});
    case 7: return Sprintf(format, {at(0), at(1), at(2), at(3), at(4), at(5), at(6)});
    case 8: return Sprintf(format, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)});
    case 10: return Sprintf(format, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9)});
    case 14:
      return Sprintf(format, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11),
                              at(12), at(13)});
    case 15:
      return Sprintf(format, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11),
                              at(12), at(13), at(14)});
    default: throw std::runtime_error("add a case for " + std::to_string(list.size()) + " arguments");
  }
}

TEST(Sprintf, MatchesGo) {
  for (const auto& c : LoadTable("fmt.json")) {
    std::string format = c["format"];
    EXPECT_EQ(run(format, c["args"]), text(c)) << format;
  }
}

TEST(Sprintf, NestedPointersPrintTheirValueNotAnAddress) {
  auto inner = PrettyValue::Pointer(PrettyValue::Record("main.Pos", {{"Line", PrettyValue::Int(1)}}));
  auto outer = PrettyValue::Pointer(PrettyValue::Record("main.Node", {{"Pos", inner}}));
  // Go prints a pointer below the top level as an address. Here the inner pointer is expected to
  // print as &{1}, inside the &{...} of the outer one.
  EXPECT_EQ(Format("%v %+v", outer, outer), "&{&{1}} &{Pos:&{Line:1}}");
}

TEST(Sprintf, SharpSpaceVUsesThePrettyPrinter) {
  auto value = PrettyValue::Record("main.Pos", {{"Line", PrettyValue::Int(1)}});
  EXPECT_EQ(Format("%# v", value), PrettyFormat(value));
  // A null ErrorPtr becomes an argument of kind Nil, for which %s is a wrong verb, hence the
  // %!s(<nil>) below.
  ErrorPtr none;
  EXPECT_EQ(Format("%v|%s", NewError("boom"), none), "boom|%!s(<nil>)");
}

}  // namespace
}  // namespace quillmark::base
