// Go string functions whose queries mix string lengths as bit-vectors with
// byte reads and slices, explored with the real translation and z3 within the
// time-out the command line uses. Expected results are what Go computes on
// the bytes of the inputs found.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "base/strconv.h"
#include "model/ast/kinds.h"
#include "symbolicexecution/test_explore.h"

namespace quillmark::symbolicexecution {
namespace {

namespace ast = model::ast;
using Test = std::shared_ptr<model::ProjectTest>;

using testing::literalText;

// The Go bytes of a string argument: the model's text holds one code point
// per byte. Empty when a code point is no byte, which a Go string cannot hold.
std::optional<std::string> goBytes(const Test& t, size_t i) {
  const std::string text = literalText(t->Data.Arguments.at(i));
  std::string bytes;
  for (size_t k = 0; k < text.size();) {
    auto r = base::DecodeRuneInString(std::string_view(text).substr(k));
    if (r.rune > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(r.rune));
    k += static_cast<size_t>(r.size);
  }
  return bytes;
}

std::string returned(const Test& t, size_t i) {
  if (t->Result == nullptr || t->Result->Data.ReturnArguments.size() <= i) return "<none>";
  return literalText(t->Result->Data.ReturnArguments.at(i));
}

// Explores the function name of strings.go to its end; a time-out shows as a
// problem, so none may be left.
#define EXPLORE_WITHIN_TIMEOUT(var, name)                               \
  auto var = testing::exploreGo(testing::fixture("strings.go"), name); \
  ASSERT_EQ(var.err, nullptr) << var.err->Message();                        \
  for (const auto& p_ : var.problems) ADD_FAILURE() << p_->Message()

TEST(EngineStrings, HasPrefixReachesEveryBranch) {
  EXPLORE_WITHIN_TIMEOUT(r, "HasPrefix");
  std::set<std::string> seen;
  for (const auto& t : r.tests) {
    auto s = goBytes(t, 0);
    auto prefix = goBytes(t, 1);
    ASSERT_TRUE(s.has_value() && prefix.has_value()) << literalText(t->Data.Arguments.at(0));
    ASSERT_TRUE(t->Result != nullptr && t->Result->Problems.empty()) << *s << " / " << *prefix;
    const bool longer = prefix->size() > s->size();
    const bool want = !longer && s->compare(0, prefix->size(), *prefix) == 0;
    EXPECT_EQ(returned(t, 0), want ? "true" : "false") << "s=" << *s << " prefix=" << *prefix;
    seen.insert(longer ? "longer" : want ? "prefix" : "other");
  }
  EXPECT_EQ(seen, (std::set<std::string>{"longer", "prefix", "other"}));
}

TEST(EngineStrings, AtoiReachesEveryBranch) {
  EXPLORE_WITHIN_TIMEOUT(r, "Atoi");
  std::set<std::string> seen;
  for (const auto& t : r.tests) {
    auto s = goBytes(t, 0);
    ASSERT_TRUE(s.has_value()) << literalText(t->Data.Arguments.at(0));
    ASSERT_TRUE(t->Result != nullptr && t->Result->Problems.empty()) << *s;
    // Go's Atoi on the bytes of s, with the branch that decides it.
    int32_t n = 0;
    bool ok = true;
    std::string branch = "digits";
    if (s->empty()) {
      ok = false, branch = "empty";
    } else if (s->size() > 9) {
      ok = false, branch = "long";
    } else {
      for (unsigned char c : *s) {
        if (c < '0' || c > '9') {
          n = 0, ok = false, branch = c < '0' ? "below" : "above";
          break;
        }
        n = n * 10 + static_cast<int32_t>(c - '0');
      }
    }
    EXPECT_EQ(returned(t, 0), std::to_string(n)) << "s=" << *s;
    EXPECT_EQ(returned(t, 1), ok ? "true" : "false") << "s=" << *s;
    seen.insert(branch);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"empty", "long", "below", "above", "digits"}));
}

}  // namespace
}  // namespace quillmark::symbolicexecution
