/*
 * Checks the registry's raises, ordering and lookup on local AdapterRegistry objects, so the
 * process-wide registry stays untouched and the tests do not affect each other.
 */
#include "language/adapter.h"

#include <gtest/gtest.h>

#include "language/fake_adapter_test.h"

namespace quillmark::language {
namespace {

using testing::FakeAdapter;

// Returns the text of the InternalFailure that fn raises, or a marker that equals none of the
// expected messages. Exceptions of other types pass through and fail the test.
std::string raisedText(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const base::InternalFailure& f) {
    return base::ErrorText(f.error());
  }
  return "<no raise>";
}

TEST(AdapterRegistry, EmptyRegistryRaises) {
  AdapterRegistry r;
  EXPECT_EQ(raisedText([&] { (void)r.Adapters(); }), "no registered adapters");
  EXPECT_EQ(raisedText([&] { (void)r.AdaptersLookup(); }), "no registered adapters");
  EXPECT_EQ(raisedText([&] { (void)r.AdapterWithLanguage("golang"); }),
            "unknown language adapter with language \"golang\"");
}

TEST(AdapterRegistry, RegistrationOrderDuplicatesAndLookup) {
  AdapterRegistry r;
  auto golang = std::make_shared<FakeAdapter>("golang", "golang");
  auto java = std::make_shared<FakeAdapter>("java", "java");
  r.RegisterAdapter(golang);
  r.RegisterAdapter(java);

  // The language "c" is new here, so the refusal rests on the ID alone.
  EXPECT_EQ(raisedText([&] { r.RegisterAdapter(std::make_shared<FakeAdapter>("java", "c")); }),
            "Language adapter \"java\" already registered");
  EXPECT_EQ(r.Adapters(), (std::vector<AdapterPtr>{golang, java}));  // the duplicate added nothing
  EXPECT_EQ(r.AdapterWithLanguage("java"), java);
  EXPECT_EQ(raisedText([&] { (void)r.AdapterWithLanguage(""); }), "unknown language adapter with language \"\"");

  // Copies: changing them leaves the registry as it was.
  auto lookup = r.AdaptersLookup();
  lookup.erase("java");
  auto list = r.Adapters();
  list.clear();
  EXPECT_EQ(r.AdapterWithLanguage("java"), java);
  EXPECT_EQ(r.Adapters().size(), 2U);

  // Another ID for a known language: both listed, the later one looked up.
  auto java2 = std::make_shared<FakeAdapter>("java2", "java");
  r.RegisterAdapter(java2);
  // The count rises to three because replacing the lookup entry for "java" does not remove the
  // earlier adapter from the list.
  EXPECT_EQ(r.Adapters().size(), 3U);
  EXPECT_EQ(r.AdapterWithLanguage("java"), java2);
}

}  // namespace
}  // namespace quillmark::language
